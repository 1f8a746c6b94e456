/*
 * Shows the server's four access lists as one table and lets a person edit them before sending. A
 * read fills m_ServerLists, and Rebuild lays the pending m_Edits over it to make the rows; adding
 * and deleting change the table and append to m_Edits. Apply works out the wanted lists from both,
 * and a worker reads the server again, compares and writes. Reads and applies go through m_Runner
 * and exclude each other by m_Reading and m_Applying; a refresh asked for meanwhile is remembered
 * in m_ReadAgain. Results for a server no longer managed are dropped.
 */
#include "Projects/ControlPanel/QVAccessControlPropertySheetPage.h"

#include "Gui/Controls/EditControl.h"
#include "Gui/Controls/TableViewControl.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/GuiPropertySheet.h"
#include "Platform/StandardError.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVAddressText.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVFailureReport.h"
#include "Projects/ControlPanel/QVNoAnswer.h"
#include "Projects/ControlPanel/QVTableColumnWidth.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QuorvisManager.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Protocol/QuorvisSettings.h"
#include "Utils/Error.h"
#include "Utils/ResId.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// From left to right: the index is the one GetAddressField takes.
const int kOctetFieldIds[QVAccessControlPropertySheetPage::kOctetFieldCount] = {
    QVAccessControlPropertySheetPage::IDC_IP1_EDIT, QVAccessControlPropertySheetPage::IDC_IP2_EDIT,
    QVAccessControlPropertySheetPage::IDC_IP3_EDIT, QVAccessControlPropertySheetPage::IDC_IP4_EDIT};

// One table column; the address column's width is only a minimum, which OnInitPage may raise.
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
    // A pointer to member, so that one loop can reach the same list in the lists read, wanted or
    // held.
    std::vector<std::wstring> QVAccessLists::*list;
};
// The index into this array is also that of m_ListStatus and kListNames, and the number kept in
// failed, refused and written. A change of order here must be made in kListNames too.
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

// The texts of the page's state line and alerts (string ids).
const int kReadingText = ControlPanelString::IDS_READING_ACCESS_LISTS;
const int kApplyingText = ControlPanelString::IDS_APPLYING_ACCESS_LISTS;
const int kUnknownText = ControlPanelString::IDS_LISTS_UNKNOWN;
const int kReadFailedText = ControlPanelString::IDS_LIST_READ_FAILED;
const int kNotReadAfterText = ControlPanelString::IDS_LISTS_AFTER_NOT_READ;
const int kApplyReadFailedText = ControlPanelString::IDS_APPLY_READ_FAILED;
const int kApplyWriteFailedText = ControlPanelString::IDS_APPLY_WRITE_FAILED;
const int kChangedMeanwhileText = ControlPanelString::IDS_LISTS_CHANGED_ELSEWHERE;
const wchar_t kListSeparator[] = L", ";
const wchar_t kLineBreak[] = L"\n";
// The lists' names in the order read and written (kListVariables).
const int kListNames[QVAccessControlPropertySheetPage::kListCount] = {
    ControlPanelString::IDS_LIST_ALLOWED_CLIENTS, ControlPanelString::IDS_LIST_BLOCKED_CLIENTS,
    ControlPanelString::IDS_LIST_ALLOWED_MANAGERS, ControlPanelString::IDS_LIST_BLOCKED_MANAGERS};

Kel::String Text(int id)
{
    return LoadResIdString(ResId(id));
}

Kel::String WithArgument(int text, int argument)
{
    return Kel::String(ResId(text), Text(argument));
}

Kel::String WithArgument(int text, const Kel::String& argument)
{
    return Kel::String(ResId(text), argument);
}

// Reads the four lists in order until one fails; failed is its index, kListCount when
// none did.
struct ReadOutcome
{
    QVAccessLists lists;
    int failed = QVAccessControlPropertySheetPage::kListCount;
    Error error = kNoError;
};

void ReadLists(QuorvisManagerClient& client, ReadOutcome& outcome)
{
    for (int i = 0; i < QVAccessControlPropertySheetPage::kListCount; ++i)
    {
        const ListVariable& list = kListVariables[i];
        // Later reads would most likely wait out their deadlines too.
        outcome.error = client.ReadAccessList(list.manager, list.blocked, outcome.lists.*list.list);
        if (outcome.error.IsError())
        {
            // The lists before this one stay in the outcome and still count: a failure at index 2
            // leaves both client lists usable.
            outcome.failed = i;
            return;
        }
    }
}

} // namespace

// Gives the page's nested type the fields of ReadOutcome, so ReadLists, which is outside the
// class, can fill it.
struct QVAccessControlPropertySheetPage::ReadResult : ReadOutcome
{};

// Filled by the worker and read by FinishApply once the work is over. A failed read, changed lists
// and a refused write exclude each other; when none is set, each list that needed writing was
// written.
struct QVAccessControlPropertySheetPage::ApplyResult
{
    // The lists read before writing.
    ReadResult read;
    // They were not those the page read last: nothing was written.
    bool changed = false;
    // The lists written, in order, and the first the server did not take.
    std::vector<int> written;
    // kListCount while no write has failed. The lists after the refused one are not tried.
    int refused = kListCount;
    Error error = kNoError;
};

QVAccessControlPropertySheetPage::QVAccessControlPropertySheetPage(QVControlPanelApp* application, int formId,
                                                                   TabsPropertySheetWindow* sheet,
                                                                   const Kel::String& title) :
    PropertySheetPageForModelessWindow(formId, sheet, title),
    m_Application(application),
    m_Connected(false),
    m_Initialised(false),
    m_Reading(false),
    m_ReadAgain(false),
    m_Applying(false)
{
}

QVAccessControlPropertySheetPage::~QVAccessControlPropertySheetPage() = default;

// Builds the controls and columns. m_Initialised is set after them because UpdateControls and
// RefreshFromServer take it as the sign that the controls exist.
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
    // The measured width can only widen the column, never take it below the 150 of kColumns.
    m_TableView.Get()->SetColumnWidth(COLUMN_ADDRESS, std::max(kColumns[0].width, addressWidth));
    m_Initialised = true;
    UpdateControls();
}

void QVAccessControlPropertySheetPage::OnPageShown()
{
    RefreshFromServer();
}

bool QVAccessControlPropertySheetPage::IsCurrentPage()
{
    GuiPropertySheet* sheet = GetSheet();
    return sheet && sheet->GetCurrentPage() == this;
}

// The add buttons read the fields at the moment of the click. The last argument says "allow";
// AddEntry turns it into the row's blocked flag.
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
        case IDC_REFRESH_ACCESS_BUTTON: RefreshFromServer(); return true;
        default: return false;
    }
}

// When the server stops answering, the lists and the pending edits are kept and only the controls
// change, so the work can go on after a reconnect.
void QVAccessControlPropertySheetPage::OnServerStateChanged(bool running)
{
    m_Connected = running;
    // A page not shown reads when it is.
    if (running && IsCurrentPage())
        RefreshFromServer();
    else
        UpdateControls();
}

void QVAccessControlPropertySheetPage::OnManagedServerChanged()
{
    // Nothing read from, meant for or waiting on the old server stays.
    m_Runner.Cancel();
    // Cleared by hand after the cancel: with either busy flag still set, the refresh below would
    // only note a later read and start none.
    m_Reading = false;
    m_ReadAgain = false;
    m_Applying = false;
    m_ServerLists = QVAccessLists();
    for (ListStatus& status : m_ListStatus)
        status = ListStatus();
    m_Edits.clear();
    // Forgotten so that the same failure text, coming from the new server, is shown again.
    m_LastFailure = Kel::String();
    m_Table.Clear();
    if (m_TableView.Get())
        m_TableView.Get()->RemoveAllRows();
    if (IsCurrentPage())
        RefreshFromServer();
    else
        UpdateControls();
}
void QVAccessControlPropertySheetPage::OnTextChanged(EditControl* edit)
{
    // A null control gives -1, which is outside the range. The test relies on the ids of the four
    // fields following one another.
    const int id = edit ? edit->GetResId().GetId() : -1;
    if (id >= IDC_IP1_EDIT && id <= IDC_IP4_EDIT)
        UpdateControls();
}

void QVAccessControlPropertySheetPage::OnSelectionChanged(TableViewControl*)
{
    UpdateControls();
}

// The view holds row ids only and asks here for each cell's text, so the ids given to InsertRow
// must be those of m_Table. A row no longer in the table, or an unknown column, gives false.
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
    // The default field is FIELD_INVALID, so a bad index or a control not yet created makes the
    // whole address invalid instead of counting as an empty field.
    if (index < 0 || index >= kOctetFieldCount || !m_OctetFields[index].Get())
        return QVAddressField();
    return ReadAddressField(m_OctetFields[index].Get()->GetText());
}

// Stricter than the free function of the same name: it also asks for the protocol's own verdict on
// the pattern.
bool QVAccessControlPropertySheetPage::IsAddressValid()
{
    const QVAddressField fields[kOctetFieldCount] = {GetAddressField(0), GetAddressField(1), GetAddressField(2),
                                                     GetAddressField(3)};
    return AddressFieldsProblem(fields).IsEmpty();
}

Kel::String QVAccessControlPropertySheetPage::GetPatternProblem()
{
    // Four empty fields would otherwise be reported as an empty first field on a page nobody has
    // touched. Fields holding only blanks count as empty too.
    bool typed = false;
    for (int i = 0; i < kOctetFieldCount; ++i)
        typed = typed || GetAddressField(i).kind != FIELD_EMPTY;
    // In the words of what was typed, else the server's own; nothing before anything is typed.
    const QVAddressField fields[kOctetFieldCount] = {GetAddressField(0), GetAddressField(1), GetAddressField(2),
                                                     GetAddressField(3)};
    return typed ? AddressFieldsProblem(fields) : Kel::String();
}

// Does no checking: "10", "x" and two empty fields give "10..*.*". The add buttons are enabled
// only while the fields are valid.
Kel::String QVAccessControlPropertySheetPage::GetAddressPattern()
{
    const QVAddressField fields[kOctetFieldCount] = {GetAddressField(0), GetAddressField(1), GetAddressField(2),
                                                     GetAddressField(3)};
    return MakeAddressPattern(fields);
}

// Derives the state of the buttons, fields and texts from the members, so it is called after each
// change to the flags, lists, edits, selection or typed fields. It may be called at any time, even
// before the controls exist.
void QVAccessControlPropertySheetPage::UpdateControls()
{
    if (!m_Initialised)
        return;
    const bool busy = m_Reading || m_Applying;
    const bool allKnown = IsLoaded();
    // This computer's own address is refused here because AddEntry ignores it.
    const bool valid = IsAddressValid() && !IsLocalHostAddress(GetAddressPattern());
    for (int id : kConnectedControls)
        EnableControl(ControlId(id), m_Connected);
    // Stays enabled during a read or an apply: a click then is remembered and followed by another
    // read.
    EnableControl(ControlId(IDC_REFRESH_ACCESS_BUTTON), m_Connected);
    const Kel::String problem = GetPatternProblem();
    // The text is set only when it differs, since this method runs at each keystroke.
    if (problem != GetControlText(ControlId(IDC_PATTERN_REASON_STATIC)))
        SetControlText(ControlId(IDC_PATTERN_REASON_STATIC), problem);
    const Kel::String state = StateText();
    if (state != GetControlText(ControlId(IDC_ACCESS_STATE_STATIC)))
        SetControlText(ControlId(IDC_ACCESS_STATE_STATIC), state);
    // Writing needs every list known: what was not read is never written back.
    EnableControl(ControlId(IDC_RESTORE_BUTTON), m_Connected && allKnown && !busy);
    for (int id : kAddButtons)
    {
        const bool manager = id == IDC_ALLOW_MANAGER_BUTTON || id == IDC_BLOCK_MANAGER_BUTTON;
        // Being busy does not matter here: adding only records an edit, and an edit made during an
        // apply is kept for the next one.
        EnableControl(ControlId(id), m_Connected && valid && KindKnown(manager ? ENTRY_MANAGER : ENTRY_CLIENT));
    }
    EnableControl(ControlId(IDC_DELETE_ITEM_BUTTON), m_Connected && HasDeletableSelection());
    EnableControl(ControlId(IDC_APPLY_ACCESS_CONTROL_BUTTON), m_Connected && allKnown && !busy && IsModified());
}

bool QVAccessControlPropertySheetPage::IsLoaded() const
{
    for (const ListStatus& status : m_ListStatus)
        if (!status.known)
            return false;
    return true;
}

bool QVAccessControlPropertySheetPage::KindKnown(int kind) const
{
    // Rows of another kind belong to none of the four lists, so they never count as known.
    if (kind != ENTRY_CLIENT && kind != ENTRY_MANAGER)
        return false;
    // Both lists of the kind: a row turned over moves from one to the other.
    for (int i = 0; i < kListCount; ++i)
        if (kListVariables[i].manager == (kind == ENTRY_MANAGER) && !m_ListStatus[i].known)
            return false;
    return true;
}

// One row that can go is enough; DeleteSelected passes over this computer's rows in a mixed
// selection.
bool QVAccessControlPropertySheetPage::HasDeletableSelection()
{
    if (!m_TableView.Get())
        return false;
    for (int rowId : m_TableView.Get()->GetSelectedRowIds())
    {
        const QVAccessTableRow* row = m_Table.FindRow(rowId);
        if (row && !QVAccessTable::IsLocalHostRow(*row) && KindKnown(row->kind))
            return true;
    }
    return false;
}

// Work in progress comes first, then the names of the unknown lists with the reason of the first
// one that has any. After a read that failed at index 2, both manager lists are named, separated
// by a comma. Empty when all lists are known and nothing runs.
Kel::String QVAccessControlPropertySheetPage::StateText() const
{
    if (m_Applying)
        return Text(kApplyingText);
    if (m_Reading)
        return Text(kReadingText);
    Kel::String unknown;
    Kel::String reason;
    for (int i = 0; i < kListCount; ++i)
        if (!m_ListStatus[i].known)
        {
            unknown += unknown.IsEmpty() ? Text(kListNames[i]) : kListSeparator + Text(kListNames[i]);
            if (reason.IsEmpty())
                reason = m_ListStatus[i].reason;
        }
    if (unknown.IsEmpty())
        return Kel::String();
    // A reason left by a failed read takes precedence; the server's status explains the gap only
    // when no read left one.
    if (reason.IsEmpty() && !m_Connected)
    {
        // The snapshot shared, its records never copied here.
        reason = m_Application && m_Application->GetManager()
                     ? NotServingSentence(*m_Application->GetManager()->GetSnapshot())
                     : NotServingSentence(QVServerStatus());
    }
    const Kel::String text = WithArgument(kUnknownText, unknown);
    return reason.IsEmpty() ? text : text + kLineBreak + reason;
}

void QVAccessControlPropertySheetPage::AddClientEntry(const Kel::String& pattern, bool allow)
{
    AddEntry(pattern, ENTRY_CLIENT, allow);
}

void QVAccessControlPropertySheetPage::AddManagerEntry(const Kel::String& pattern, bool allow)
{
    AddEntry(pattern, ENTRY_MANAGER, allow);
}

// Shows the entry in the table at once and records it in m_Edits; nothing is sent before Apply.
// The record is what lets Rebuild make the row again after a read.
void QVAccessControlPropertySheetPage::AddEntry(const Kel::String& pattern, int kind, bool allow)
{
    if (IsLocalHostAddress(pattern))
        return;
    bool added = false;
    const int rowId = m_Table.AddOrUpdateRow(pattern, kind, !allow, added);
    if (m_TableView.Get())
    {
        // An entry already in the table is updated in place under its old row id, so the view must
        // not get a second row for it.
        if (added)
            m_TableView.Get()->InsertRow(m_TableView.Get()->GetRowCount(), rowId, false);
        else
            m_TableView.Get()->UpdateRow(rowId);
    }
    QVAccessEdit edit;
    edit.action = QVAccessEdit::SET_ROW;
    edit.address = pattern;
    edit.kind = kind;
    edit.blocked = !allow;
    m_Edits.push_back(edit);
    UpdateControls();
}

void QVAccessControlPropertySheetPage::DeleteSelected()
{
    if (!m_TableView.Get())
        return;
    bool deleted = false;
    for (int rowId : m_TableView.Get()->GetSelectedRowIds())
    {
        const QVAccessTableRow* row = m_Table.FindRow(rowId);
        if (!row || QVAccessTable::IsLocalHostRow(*row))
            continue;
        // Address and kind are copied before RemoveRow, because row points into the table and must
        // not be used afterwards.
        QVAccessEdit edit;
        edit.action = QVAccessEdit::REMOVE_ROW;
        edit.address = row->address;
        edit.kind = row->kind;
        m_Edits.push_back(edit);
        m_Table.RemoveRow(rowId);
        m_TableView.Get()->RemoveRow(rowId);
        deleted = true;
    }
    if (deleted)
        UpdateControls();
}

// Clears the unprotected rows at once, then records one edit for the whole restore and applies it
// without waiting for the Apply button. Any answer but yes changes nothing.
void QVAccessControlPropertySheetPage::RestoreDefaults()
{
    const int kYes = 0;
    if (AskYesNoCancel(Kel::String(ResId(ControlPanelString::IDS_REALLY_RESTORE_ACCESS_INFO))) != kYes)
        return;
    // The ids are collected first: removing rows while walking by index would skip the row that
    // moves into the gap.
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
    QVAccessEdit edit;
    edit.action = QVAccessEdit::RESTORE_DEFAULTS;
    m_Edits.push_back(edit);
    // Apply may return at once, for instance when the connection has gone; the restore then stays
    // in m_Edits as a pending edit.
    Apply();
    UpdateControls();
}

// Compares host and port, so a result that arrives after the panel has moved to another server can
// be recognised and dropped.
bool QVAccessControlPropertySheetPage::IsManagingServer(const QVServerAddress& server) const
{
    QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr;
    return manager && manager->GetAddress().GetHost() == server.GetHost() &&
           manager->GetAddress().GetPort() == server.GetPort();
}

// Sends the pending edits. It needs all four lists known, a connection and no other work running,
// and it sends only the lists that the edits change.
void QVAccessControlPropertySheetPage::Apply()
{
    QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr;
    if (!manager || !m_Connected || !IsLoaded() || m_Reading || m_Applying || !IsModified())
        return;
    const QVServerAddress server = manager->GetAddress();
    // Computed here, from what this page read of this server: the worker only compares
    // and writes.
    const QVAccessLists expected = m_ServerLists;
    const QVAccessLists wanted = QVAccessTable::Compose(expected, m_Edits);
    // Both sides of the comparison go through Compose, so a difference that Compose itself makes
    // to the lists as read is not taken for an edit. Turning an allowed client into a blocked one
    // changes lists 0 and 1, and the manager lists are not sent.
    const QVAccessLists asRead = QVAccessTable::Compose(expected, {});
    std::vector<int> changed;
    for (int i = 0; i < kListCount; ++i)
        if (wanted.*kListVariables[i].list != asRead.*kListVariables[i].list)
            changed.push_back(i);
    // Shared by the two functions below: the worker fills it and the second reads it, so it lives
    // as long as either needs it. The worker's function captures copies and no page member.
    auto result = std::make_shared<ApplyResult>();
    m_Applying = true;
    m_Runner.Run(
        server,
        [result, expected, wanted, changed](QuorvisManagerClient& client) {
            ReadLists(client, result->read);
            if (result->read.failed != kListCount)
                return;
            // Read and compared just before writing: another manager's change is never
            // overwritten unseen.
            if (result->read.lists != expected)
            {
                result->changed = true;
                return;
            }
            // The writes are separate requests: those made before a refusal stay in force, which
            // is why written records each one. With nothing in changed, no write is made and the
            // apply still ends as a success.
            for (int i : changed)
            {
                const ListVariable& list = kListVariables[i];
                result->error = client.WriteAccessList(list.manager, list.blocked, wanted.*list.list);
                if (result->error.IsError())
                {
                    result->refused = i;
                    return;
                }
                result->written.push_back(i);
            }
        },
        [this, result, server, wanted, editsSent = m_Edits.size()] { OnApplied(*result, server, wanted, editsSent); });
    UpdateControls();
}

void QVAccessControlPropertySheetPage::OnApplied(const ApplyResult& result, const QVServerAddress& server,
                                                 const QVAccessLists& written, size_t editsSent)
{
    // Cleared before FinishApply, which may start another apply or a read; both are held back
    // while the flag is set.
    m_Applying = false;
    FinishApply(result, server, written, editsSent);
    // If FinishApply has started new work, this does nothing and the remembered read waits for
    // that work to end.
    ReadAgainIfAsked();
    UpdateControls();
}

// Handles the outcomes in the order the worker can meet them: failed read, lists changed
// elsewhere, unanswered write, refused write, success. Only success removes edits.
void QVAccessControlPropertySheetPage::FinishApply(const ApplyResult& result, const QVServerAddress& server,
                                                   const QVAccessLists& written, size_t editsSent)
{
    if (!IsManagingServer(server))
        return;
    // The lists written are those the server holds now.
    for (int i : result.written)
        m_ServerLists.*kListVariables[i].list = written.*kListVariables[i].list;
    if (result.read.failed != kListCount)
    {
        // The lists from the failed one on become unknown, which keeps Apply disabled until a
        // later read gets all four.
        if (TakeRead(result.read))
            Rebuild();
        UpdateControls();
        // Asked for by a person: said every time.
        ShowFailure(this, WithArgument(kApplyReadFailedText, kListNames[result.read.failed]) + kLineBreak +
                              DescribeFailure(0, result.read.error));
        return;
    }
    if (result.changed)
    {
        // The read was complete, as a failed one returned above, so all four lists can be taken
        // over and marked known.
        m_ServerLists = result.read.lists;
        for (ListStatus& status : m_ListStatus)
            status = ListStatus{true, Kel::String()};
        Rebuild();
        UpdateControls();
        // The edits now lie on top of the new lists, which the person sees before answering. Yes
        // compares again, this time with the new lists; no leaves the edits pending.
        if (AskYesNo(Text(kChangedMeanwhileText)))
            Apply();
        return;
    }
    if (result.refused != kListCount && IsNoAnswer(result.error))
    {
        // Perhaps written all the same: the lists are read again, the edits made on
        // top of them (where written, they change nothing).
        UpdateControls();
        ShowFailure(this, NoAnswerSentence(Kel::String(ResId(ControlPanelString::IDS_APPLY_REQUEST))) + kLineBreak +
                              DescribeFailure(0, result.error));
        RefreshFromServer();
        return;
    }
    if (result.refused != kListCount)
    {
        // The edits stay: made again on the lists now written, they change nothing there.
        UpdateControls();
        ShowFailure(this, WithArgument(kApplyWriteFailedText, kListNames[result.refused]) + kLineBreak +
                              DescribeFailure(0, result.error));
        return;
    }
    // Only the edits that were sent go. With 3 sent and 1 added while the worker ran, that one
    // remains for the next Apply. The rows need no rebuilding, as they already show the edits.
    m_Edits.erase(m_Edits.begin(), m_Edits.begin() + static_cast<ptrdiff_t>(std::min(editsSent, m_Edits.size())));
    m_LastFailure = Kel::String();
    UpdateControls();
}

// Starts a read of the four lists. Without a connection, a manager or the page's controls it only
// brings the controls up to date.
void QVAccessControlPropertySheetPage::RefreshFromServer()
{
    QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr;
    if (!m_Connected || !m_Initialised || !manager)
    {
        UpdateControls();
        return;
    }
    // One read at a time; one asked meanwhile follows it, so it sees what changed since.
    if (m_Reading || m_Applying)
    {
        // A flag and not a count: several requests made during one read lead to a single further
        // read.
        m_ReadAgain = true;
        return;
    }
    const QVServerAddress server = manager->GetAddress();
    auto read = std::make_shared<ReadResult>();
    m_Reading = true;
    m_Runner.Run(
        server, [read](QuorvisManagerClient& client) { ReadLists(client, *read); },
        [this, read, server] { OnRead(read, server); });
    UpdateControls();
}

void QVAccessControlPropertySheetPage::OnRead(const std::shared_ptr<ReadResult>& read, const QVServerAddress& server)
{
    // Cleared even when the result is for another server; otherwise no later read or apply could
    // start.
    m_Reading = false;
    if (IsManagingServer(server))
    {
        // Refilling the view removes all its rows, so a read that brought nothing new leaves it
        // alone.
        if (TakeRead(*read))
            Rebuild();
        UpdateControls();
        // The sentence on the lists not read is left out when the last list failed, as none
        // follows it: index 3 gives 3 + 1 < 4, which is false.
        if (read->failed != kListCount)
            SayFailure(LoadResIdString(ResId(ControlPanelString::IDS_ERR_NO_ACCESS)) + kLineBreak +
                       WithArgument(kReadFailedText, kListNames[read->failed]) +
                       (read->failed + 1 < kListCount ? Text(kNotReadAfterText) : Kel::String()) + kLineBreak +
                       DescribeFailure(0, read->error));
        else
            m_LastFailure = Kel::String();
    }
    ReadAgainIfAsked();
    UpdateControls();
}

void QVAccessControlPropertySheetPage::ReadAgainIfAsked()
{
    if (m_ReadAgain && !m_Reading && !m_Applying)
    {
        // Reset before the call, so that one request does not cause a read after each later one.
        m_ReadAgain = false;
        RefreshFromServer();
    }
}

// Takes over the lists that were read, marks the others unknown with the reason, and tells whether
// the rows must be rebuilt.
bool QVAccessControlPropertySheetPage::TakeRead(const ReadResult& read)
{
    const QVAccessLists before = m_ServerLists;
    bool knownBefore[kListCount];
    for (int i = 0; i < kListCount; ++i)
        knownBefore[i] = m_ListStatus[i].known;
    const Kel::String reason = read.failed == kListCount ? Kel::String() : DescribeFailure(0, read.error);
    for (int i = 0; i < kListCount; ++i)
    {
        std::vector<std::wstring> QVAccessLists::*list = kListVariables[i].list;
        // With failed at 2, lists 0 and 1 are known and 2 and 3 are not; with failed at kListCount
        // all four are known.
        const bool known = i < read.failed;
        // A list not read is never shown as an empty one.
        m_ServerLists.*list = known ? read.lists.*list : std::vector<std::wstring>();
        m_ListStatus[i] = ListStatus{known, reason};
    }
    bool changed = before != m_ServerLists;
    // The known flags are compared as well, because a list read as empty and a list not read both
    // hold no entries.
    for (int i = 0; i < kListCount; ++i)
        changed = changed || knownBefore[i] != m_ListStatus[i].known;
    return changed;
}

// Makes the rows from the server's lists and replays the pending edits in the order they were
// made, so a refresh does not lose unsent work.
void QVAccessControlPropertySheetPage::Rebuild()
{
    m_Table.Load(m_ServerLists);
    for (const QVAccessEdit& edit : m_Edits)
        m_Table.ApplyEdit(edit);
    FillView();
}

void QVAccessControlPropertySheetPage::SayFailure(const Kel::String& text)
{
    // A failure that repeats at every refresh is said once.
    if (text == m_LastFailure)
        return;
    // A successful read or apply clears this text, so the same failure is said again if it returns
    // after a recovery.
    m_LastFailure = text;
    ShowFailure(this, text);
}

void QVAccessControlPropertySheetPage::FillView()
{
    if (!m_TableView.Get())
        return;
    // The old rows go first, since the new ones are inserted from position 0. Each carries the
    // table's row id, by which GetItemData finds its texts.
    m_TableView.Get()->RemoveAllRows();
    for (size_t i = 0; i < m_Table.GetCount(); ++i)
        m_TableView.Get()->InsertRow(static_cast<int>(i), m_Table.GetAt(i).rowId, false);
}
