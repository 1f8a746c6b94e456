#include "Projects/ControlPanel/QVAccessControlPropertySheetPage.h"

#include "Gui/Controls/EditControl.h"
#include "Gui/Controls/TableViewControl.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVAddressText.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVFailureReport.h"
#include "Projects/ControlPanel/QVTableColumnWidth.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QuorvisManager.h"
#include "Protocol/QuorvisSettings.h"
#include "Utils/Error.h"
#include "Utils/ResId.h"

#include <algorithm>
#include <vector>

namespace {

const int kOctetFieldIds[QVAccessControlPropertySheetPage::kOctetFieldCount] = {
    QVAccessControlPropertySheetPage::IDC_IP1_EDIT, QVAccessControlPropertySheetPage::IDC_IP2_EDIT,
    QVAccessControlPropertySheetPage::IDC_IP3_EDIT, QVAccessControlPropertySheetPage::IDC_IP4_EDIT};

struct Column
{
    int columnId;
    int titleId;
    int width;
};
const Column kColumns[] = {
    {QVAccessControlPropertySheetPage::COLUMN_ADDRESS, ControlPanelString::IDS_ADDRESS, 150},
    {QVAccessControlPropertySheetPage::COLUMN_TYPE, ControlPanelString::IDS_TYPE, 120},
    {QVAccessControlPropertySheetPage::COLUMN_BLOCKED, ControlPanelString::IDS_BLOCKED, 70},
};
const TableViewColumnAlignment kHeaderAlignment = TABLE_ALIGN_LEFT;
// The widest address a row shows: a pattern of three digits a part with a port, or
// this computer's address with its mark.
const char kWidestPattern[] = "255.255.255.255:65535";

// The four lists in the order they are read and sent, with where each goes.
struct ListVariable
{
    bool manager;
    bool blocked;
    std::vector<std::wstring> QVAccessLists::*list;
};
const ListVariable kListVariables[] = {
    {false, false, &QVAccessLists::allowedClients},
    {false, true, &QVAccessLists::blockedClients},
    {true, false, &QVAccessLists::allowedManagers},
    {true, true, &QVAccessLists::blockedManagers},
};

// Enabled while the server answers.
const int kConnectedControls[] = {
    QVAccessControlPropertySheetPage::IDC_ACCESS_CONTROL_TABLE,
    QVAccessControlPropertySheetPage::IDC_IP1_EDIT,
    QVAccessControlPropertySheetPage::IDC_IP2_EDIT,
    QVAccessControlPropertySheetPage::IDC_IP3_EDIT,
    QVAccessControlPropertySheetPage::IDC_IP4_EDIT,
    QVAccessControlPropertySheetPage::IDC_DOT1_STATIC_2,
    QVAccessControlPropertySheetPage::IDC_DOT2_STATIC_3,
    QVAccessControlPropertySheetPage::IDC_DOT3_STATIC_4,
    QVAccessControlPropertySheetPage::IDC_CLIENT_STATIC_2,
    QVAccessControlPropertySheetPage::IDC_MANAGER_STATIC_2,
    QVAccessControlPropertySheetPage::IDC_PATTERN_REASON_STATIC,
};
// Enabled while the server answers, the rows are loaded and the fields form a pattern.
const int kAddButtons[] = {
    QVAccessControlPropertySheetPage::IDC_ALLOW_CLIENT_BUTTON,
    QVAccessControlPropertySheetPage::IDC_BLOCK_CLIENT_BUTTON,
    QVAccessControlPropertySheetPage::IDC_ALLOW_MANAGER_BUTTON,
    QVAccessControlPropertySheetPage::IDC_BLOCK_MANAGER_BUTTON,
};

QuorvisManagerClient* ClientOf(QVControlPanelApp* application)
{
    return application && application->GetManager() ? application->GetManager()->GetClient() : nullptr;
}

} // namespace

QVAccessControlPropertySheetPage::QVAccessControlPropertySheetPage(QVControlPanelApp* application, int formId,
                                                                   TabsPropertySheetWindow* sheet,
                                                                   const Kel::String& title) :
    PropertySheetPageForModelessWindow(formId, sheet, title),
    m_Application(application),
    m_Modified(false),
    m_Connected(false),
    m_Initialised(false),
    m_Loaded(false)
{
}

QVAccessControlPropertySheetPage::~QVAccessControlPropertySheetPage() = default;

void QVAccessControlPropertySheetPage::OnInitPage(GuiWindow*)
{
    for (int i = 0; i < kOctetFieldCount; ++i)
        m_OctetFields[i].Reset(new EditControl(this, this, ControlId(kOctetFieldIds[i])));
    m_TableView.Reset(new TableViewControl(this, this, ControlId(IDC_ACCESS_CONTROL_TABLE)));
    int position = 0;
    for (const Column& column : kColumns)
        m_TableView.Get()->InsertColumn(position++, TABLE_COLUMN_TEXT, Kel::String(ResId(column.titleId)),
                                        column.columnId, column.width, kHeaderAlignment);
    const int addressWidth =
        ColumnWidthToFit(*m_TableView.Get(), ToQString(Kel::String(ResId(ControlPanelString::IDS_ADDRESS))),
                         {QString::fromLatin1(kWidestPattern),
                          ToQString(QVAccessTable::GetAddressText(QVAccessTableRow{Kel::String(L"127.0.0.1")}))});
    m_TableView.Get()->SetColumnWidth(COLUMN_ADDRESS, std::max(kColumns[0].width, addressWidth));
    m_Initialised = true;
    RefreshFromServer();
}

void QVAccessControlPropertySheetPage::OnPageShown()
{
    if (!m_Loaded)
        RefreshFromServer();
}

bool QVAccessControlPropertySheetPage::OnCommandId(int id)
{
    switch (id)
    {
        case IDC_RESTORE_BUTTON: RestoreDefaults(); return true;
        case IDC_DELETE_ITEM_BUTTON: DeleteSelected(); return true;
        case IDC_ALLOW_CLIENT_BUTTON: AddClientEntry(GetAddressPattern(), true); return true;
        case IDC_BLOCK_CLIENT_BUTTON: AddClientEntry(GetAddressPattern(), false); return true;
        case IDC_ALLOW_MANAGER_BUTTON: AddManagerEntry(GetAddressPattern(), true); return true;
        case IDC_BLOCK_MANAGER_BUTTON: AddManagerEntry(GetAddressPattern(), false); return true;
        case IDC_APPLY_ACCESS_CONTROL_BUTTON: Apply(); return true;
        default: return false;
    }
}

void QVAccessControlPropertySheetPage::OnServerStateChanged(bool running)
{
    m_Connected = running;
    if (running)
        RefreshFromServer();
    else
        UpdateControls();
}

void QVAccessControlPropertySheetPage::OnTextChanged(EditControl* edit)
{
    const int id = edit ? edit->GetResId().GetId() : -1;
    if (id >= IDC_IP1_EDIT && id <= IDC_IP4_EDIT)
        UpdateControls();
}

void QVAccessControlPropertySheetPage::OnSelectionChanged(TableViewControl*)
{
    UpdateControls();
}

bool QVAccessControlPropertySheetPage::GetItemData(TableViewControl*, int columnId, int rowId,
                                                   TableViewControlItemData& data)
{
    const QVAccessTableRow* row = m_Table.FindRow(rowId);
    if (!row)
        return false;
    switch (columnId)
    {
        case COLUMN_ADDRESS: data.m_Text = QVAccessTable::GetAddressText(*row); return true;
        case COLUMN_TYPE: data.m_Text = QVAccessTable::GetKindText(*row); return true;
        case COLUMN_BLOCKED: data.m_Text = QVAccessTable::GetBlockedText(*row); return true;
        default: return false;
    }
}

QVAddressField QVAccessControlPropertySheetPage::GetAddressField(int index)
{
    if (index < 0 || index >= kOctetFieldCount || !m_OctetFields[index].Get())
        return QVAddressField();
    return ReadAddressField(m_OctetFields[index].Get()->GetText());
}

bool QVAccessControlPropertySheetPage::IsAddressValid()
{
    const QVAddressField fields[kOctetFieldCount] = {GetAddressField(0), GetAddressField(1), GetAddressField(2),
                                                     GetAddressField(3)};
    return AddressFieldsProblem(fields).IsEmpty();
}

Kel::String QVAccessControlPropertySheetPage::GetPatternProblem()
{
    bool typed = false;
    for (int i = 0; i < kOctetFieldCount; ++i)
        typed = typed || GetAddressField(i).kind != FIELD_EMPTY;
    // In the words of what was typed, else the server's own; nothing before anything is typed.
    const QVAddressField fields[kOctetFieldCount] = {GetAddressField(0), GetAddressField(1), GetAddressField(2),
                                                     GetAddressField(3)};
    return typed ? AddressFieldsProblem(fields) : Kel::String();
}

Kel::String QVAccessControlPropertySheetPage::GetAddressPattern()
{
    const QVAddressField fields[kOctetFieldCount] = {GetAddressField(0), GetAddressField(1), GetAddressField(2),
                                                     GetAddressField(3)};
    return MakeAddressPattern(fields);
}

void QVAccessControlPropertySheetPage::UpdateControls()
{
    if (!m_Initialised)
        return;
    // Rows not loaded are not the server's lists: nothing may change or send them.
    const bool editable = m_Connected && m_Loaded;
    const bool valid = IsAddressValid() && !IsLocalHostAddress(GetAddressPattern());
    for (int id : kConnectedControls)
        EnableControl(ControlId(id), m_Connected);
    const Kel::String problem = GetPatternProblem();
    if (problem != GetControlText(ControlId(IDC_PATTERN_REASON_STATIC)))
        SetControlText(ControlId(IDC_PATTERN_REASON_STATIC), problem);
    EnableControl(ControlId(IDC_RESTORE_BUTTON), editable);
    for (int id : kAddButtons)
        EnableControl(ControlId(id), editable && valid);
    EnableControl(ControlId(IDC_DELETE_ITEM_BUTTON), editable && HasDeletableSelection());
    EnableControl(ControlId(IDC_APPLY_ACCESS_CONTROL_BUTTON), editable && m_Modified);
}

bool QVAccessControlPropertySheetPage::HasDeletableSelection()
{
    if (!m_TableView.Get())
        return false;
    for (int rowId : m_TableView.Get()->GetSelectedRowIds())
    {
        const QVAccessTableRow* row = m_Table.FindRow(rowId);
        if (row && !QVAccessTable::IsLocalHostRow(*row))
            return true;
    }
    return false;
}

void QVAccessControlPropertySheetPage::AddClientEntry(const Kel::String& pattern, bool allow)
{
    AddEntry(pattern, ENTRY_CLIENT, allow);
}

void QVAccessControlPropertySheetPage::AddManagerEntry(const Kel::String& pattern, bool allow)
{
    AddEntry(pattern, ENTRY_MANAGER, allow);
}

void QVAccessControlPropertySheetPage::AddEntry(const Kel::String& pattern, int kind, bool allow)
{
    if (IsLocalHostAddress(pattern))
        return;
    bool added = false;
    const int rowId = m_Table.AddOrUpdateRow(pattern, kind, !allow, added);
    if (m_TableView.Get())
    {
        if (added)
            m_TableView.Get()->InsertRow(m_TableView.Get()->GetRowCount(), rowId, false);
        else
            m_TableView.Get()->UpdateRow(rowId);
    }
    m_Modified = true;
    UpdateControls();
}

void QVAccessControlPropertySheetPage::DeleteSelected()
{
    if (!m_TableView.Get())
        return;
    for (int rowId : m_TableView.Get()->GetSelectedRowIds())
    {
        const QVAccessTableRow* row = m_Table.FindRow(rowId);
        if (!row || QVAccessTable::IsLocalHostRow(*row))
            continue;
        m_Table.RemoveRow(rowId);
        m_TableView.Get()->RemoveRow(rowId);
        m_Modified = true;
    }
    if (m_Modified)
        UpdateControls();
}

void QVAccessControlPropertySheetPage::RestoreDefaults()
{
    const int kYes = 0;
    if (AskYesNoCancel(Kel::String(ResId(ControlPanelString::IDS_REALLY_RESTORE_ACCESS_INFO))) != kYes)
        return;
    std::vector<int> removed;
    for (size_t i = 0; i < m_Table.GetCount(); ++i)
        if (!QVAccessTable::IsProtectedRow(m_Table.GetAt(i)))
            removed.push_back(m_Table.GetAt(i).rowId);
    for (int rowId : removed)
    {
        m_Table.RemoveRow(rowId);
        if (m_TableView.Get())
            m_TableView.Get()->RemoveRow(rowId);
    }
    m_Modified = false;
    Apply();
    UpdateControls();
}

void QVAccessControlPropertySheetPage::Apply()
{
    if (QuorvisManagerClient* client = ClientOf(m_Application))
    {
        const QVAccessLists lists = m_Table.MakeLists();
        for (const ListVariable& list : kListVariables)
        {
            const Error result = client->WriteAccessList(list.manager, list.blocked, lists.*list.list);
            if (result.IsError())
            {
                // What the server did not take is still to be applied.
                m_Modified = true;
                UpdateControls();
                ShowFailure(this, DescribeFailure(0, result));
                return;
            }
        }
    }
    m_Modified = false;
    UpdateControls();
}

void QVAccessControlPropertySheetPage::RefreshFromServer()
{
    QuorvisManagerClient* client = ClientOf(m_Application);
    if (m_Connected && m_Initialised && client)
    {
        QVAccessLists lists;
        Error failure = kNoError;
        // The first failure ends the refresh: the next reads would most likely wait
        // out their time-outs too.
        for (const ListVariable& list : kListVariables)
        {
            failure = client->ReadAccessList(list.manager, list.blocked, lists.*list.list);
            if (failure.IsError())
                break;
        }
        const bool readAll = !failure.IsError();
        m_Loaded = readAll;
        if (readAll)
        {
            m_Table.Load(lists);
            FillView();
        }
        else
        {
            UpdateControls();
            ShowFailure(this, DescribeFailure(ControlPanelString::IDS_ERR_NO_ACCESS, failure));
        }
    }
    UpdateControls();
}

void QVAccessControlPropertySheetPage::FillView()
{
    if (!m_TableView.Get())
        return;
    m_TableView.Get()->RemoveAllRows();
    for (size_t i = 0; i < m_Table.GetCount(); ++i)
        m_TableView.Get()->InsertRow(static_cast<int>(i), m_Table.GetAt(i).rowId, false);
}
