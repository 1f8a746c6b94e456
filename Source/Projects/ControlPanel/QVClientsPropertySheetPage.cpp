#include "Projects/ControlPanel/QVClientsPropertySheetPage.h"

#include "Gui/Controls/TableViewControl.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/GuiTimer.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVClientOperations.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVFailureReport.h"
#include "Projects/ControlPanel/QVNoAnswer.h"
#include "Projects/ControlPanel/QVPanelMemoryBudget.h"
#include "Projects/ControlPanel/QVServerConnection.h"
#include "Projects/ControlPanel/SendMessageDialog.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QuorvisManager.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Utils/Error.h"
#include "Utils/ResId.h"
#include "Utils/StdStringFunctions.h"
#include "Utils/TextEncodings.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QObject>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

using CellText = Kel::String (*)(const QVClientsPropertySheetPage& page, const QVClientsTableRow& row);
// Below 0: a first. Null: the table's own comparison of the cells' texts.
using CellOrder = int (*)(const QVClientsPropertySheetPage& page, const QVClientsTableRow& a,
                          const QVClientsTableRow& b);

struct Column
{
    int columnId;
    int titleId; // 0: no column shows it
    int width;
    CellText text;
    CellOrder order;
    // The longest text the column usually shows; null: the width alone.
    const wchar_t* widest;
};

template <typename Value>
int Order(Value a, Value b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

const Column kColumns[] = {
    {QVClientsPropertySheetPage::COLUMN_ADDRESS, ControlPanelString::IDS_ADDRESS, 70,
     [](const QVClientsPropertySheetPage&, const QVClientsTableRow& row) { return row.host; },
     [](const QVClientsPropertySheetPage&, const QVClientsTableRow& a, const QVClientsTableRow& b) {
         // Addresses as numbers, then ports; a text that is no address after them, by its text.
         const int order = Order(a.addressOrder, b.addressOrder);
         return order != 0 || a.addressOrder != QVClientsTableRow::kUnreadAddress
                    ? order
                    : CompareLowerCaseTexts(a.address, b.address);
     },
     L"255.255.255.255"},
    {QVClientsPropertySheetPage::COLUMN_CLIENT_ID, ControlPanelString::IDS_CLIENT_ID, 60,
     [](const QVClientsPropertySheetPage&, const QVClientsTableRow& row) { return Kel::String::FromInt(row.clientId); },
     [](const QVClientsPropertySheetPage&, const QVClientsTableRow& a, const QVClientsTableRow& b) {
         return Order(a.clientId, b.clientId);
     },
     L"9999999"},
    {QVClientsPropertySheetPage::COLUMN_USER_NAME, ControlPanelString::IDS_USER_NAME, 112,
     [](const QVClientsPropertySheetPage&, const QVClientsTableRow& row) { return row.userName; },
     [](const QVClientsPropertySheetPage&, const QVClientsTableRow& a, const QVClientsTableRow& b) {
         return CompareLowerCaseTexts(a.userNameKey, a.userName, b.userNameKey, b.userName);
     },
     nullptr},
    {QVClientsPropertySheetPage::COLUMN_MACHINE_NAME, ControlPanelString::IDS_MACHINE_NAME, 112,
     [](const QVClientsPropertySheetPage&, const QVClientsTableRow& row) { return row.machineName; },
     [](const QVClientsPropertySheetPage&, const QVClientsTableRow& a, const QVClientsTableRow& b) {
         return CompareLowerCaseTexts(a.machineNameKey, a.machineName, b.machineNameKey, b.machineName);
     },
     nullptr},
    {QVClientsPropertySheetPage::COLUMN_TIME_CONNECTED, ControlPanelString::IDS_TIME_CONNECTED, 130,
     [](const QVClientsPropertySheetPage&, const QVClientsTableRow& row) {
         return FormatTimeSpan(row.secondsConnected);
     },
     [](const QVClientsPropertySheetPage&, const QVClientsTableRow& a, const QVClientsTableRow& b) {
         return Order(a.secondsConnected, b.secondsConnected);
     },
     L"10 days 23 h"},
    {QVClientsPropertySheetPage::COLUMN_LAST_POLLED, ControlPanelString::IDS_LAST_POLLED, 130,
     [](const QVClientsPropertySheetPage& page, const QVClientsTableRow& row) { return page.GetLastPolledText(row); },
     [](const QVClientsPropertySheetPage&, const QVClientsTableRow& a, const QVClientsTableRow& b) {
         // The time since the last answer: the later answer is the shorter time.
         return Order(b.lastResponse, a.lastResponse);
     },
     nullptr},
    {QVClientsPropertySheetPage::COLUMN_MACHINE_ID, 0, 0,
     [](const QVClientsPropertySheetPage&, const QVClientsTableRow& row) {
         return Kel::String(row.machineId.c_str(), 0);
     },
     nullptr, nullptr},
};

const TableViewColumnType kTextColumnType = TABLE_COLUMN_TEXT;
const TableViewColumnAlignment kLeftAlignment = TABLE_ALIGN_LEFT;

// The columns' widths were set for another system's smaller font: each column is made
// at least as wide as its title with the sort mark and its longest usual text need in
// the fonts of this one (names may still be cut: they have no longest text).
void FitColumnsToFont(TableViewControl& table)
{
    QTableView* view = table.GetQTableView();
    if (!view)
        return;
    const QHeaderView* header = view->horizontalHeader();
    // Room beside a title for its margins and the mark of the column sorted by.
    const int titleMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int titleRoom = 3 * titleMargin + header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    // A cell's text keeps this margin on each side (Qt's item delegates).
    const int cellMargin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    for (const Column& column : kColumns)
    {
        if (column.titleId == 0)
            continue;
        const QString title = ToQString(Kel::String(ResId(column.titleId)));
        int width = std::max(column.width, header->fontMetrics().horizontalAdvance(title) + titleRoom);
        if (column.widest)
            width = std::max(width, view->fontMetrics().horizontalAdvance(QString::fromWCharArray(column.widest)) +
                                        2 * cellMargin);
        table.SetColumnWidth(column.columnId, width);
    }
}

const Column* FindColumn(int columnId)
{
    for (const Column& column : kColumns)
        if (column.columnId == columnId)
            return &column;
    return nullptr;
}

QuorvisManager* ManagerOf(QVControlPanelApp* application)
{
    return application ? application->GetManager() : nullptr;
}

QuorvisManagerClient* ClientOf(QVControlPanelApp* application)
{
    QuorvisManager* manager = ManagerOf(application);
    return manager ? manager->GetClient() : nullptr;
}

// What the page says of a request of its buttons: while it waits, and when it failed.
struct RequestTexts
{
    int id;
    // String ids.
    int waiting;
    int failed;
    // As its user knows it, when no answer came.
    int request;
};
const RequestTexts kRequestTexts[] = {
    {QVClientsPropertySheetPage::IDC_SEND_MESSAGE_BUTTON, ControlPanelString::IDS_SENDING_MESSAGE,
     ControlPanelString::IDS_COULD_NOT_SEND_MESSAGE, ControlPanelString::IDS_SEND_MESSAGE_REQUEST},
    {QVClientsPropertySheetPage::IDC_CLOSE_CLIENTS_BUTTON, ControlPanelString::IDS_CLOSING_CLIENTS,
     ControlPanelString::IDS_COULD_NOT_CLOSE_CLIENTS, ControlPanelString::IDS_CLOSE_CLIENTS_REQUEST},
};

const RequestTexts& TextsFor(int id)
{
    for (const RequestTexts& texts : kRequestTexts)
        if (texts.id == id)
            return texts;
    return kRequestTexts[0];
}

const wchar_t kLineBreak[] = L"\n";
// A read that failed leaves the rows of the last one that came.
const wchar_t kRefreshFailed[] = L"The clients could not be read again; the rows are those last read.";

} // namespace

QVClientsPropertySheetPage::QVClientsPropertySheetPage(QVControlPanelApp* application, int formId,
                                                       TabsPropertySheetWindow* sheet, const Kel::String& title) :
    PropertySheetPageForModelessWindow(formId, sheet, title),
    m_Application(application),
    m_Running(false),
    m_Initialised(false),
    m_Timer(GuiTimer::Create(kTimerMilliseconds)),
    m_Shown(false),
    m_NextRowId(0),
    m_Queue(new QObject())
{
    m_Timer->AddCallback(this);
}

QVClientsPropertySheetPage::~QVClientsPropertySheetPage()
{
    m_Timer->RemoveCallback(this);
    GuiTimer::Destroy(m_Timer);
    // No slice is left queued for a page on its way out.
    m_Queue.reset();
    m_Table.Reset(nullptr);
}

void QVClientsPropertySheetPage::OnInitPage(GuiWindow*)
{
    m_Table.Reset(new TableViewControl(this, this, ControlId(IDC_CLIENTS_TABLE)));
    int position = 0;
    for (const Column& column : kColumns)
        if (column.titleId != 0)
            m_Table.Get()->InsertColumn(position++, kTextColumnType, Kel::String(ResId(column.titleId)),
                                        column.columnId, column.width, kLeftAlignment);
    FitColumnsToFont(*m_Table.Get());
    m_Initialised = true;
    Refresh();
    UpdateButtons();
}

bool QVClientsPropertySheetPage::OnCommandId(int id)
{
    switch (id)
    {
        case IDC_SEND_MESSAGE_BUTTON: SendMessageToSelected(); return true;
        case IDC_CLOSE_CLIENTS_BUTTON: CloseSelectedClients(); return true;
        case IDC_REFRESH_CLIENTS_BUTTON: Refresh(); return true;
        default: return false;
    }
}

void QVClientsPropertySheetPage::OnPageShown()
{
    m_Shown = true;
    Refresh();
}

void QVClientsPropertySheetPage::OnBeforePageChange(int)
{
    m_Shown = false;
}

void QVClientsPropertySheetPage::OnServerStateChanged(bool running)
{
    m_Running = running;
    if (running)
        Refresh();
    else if (QuorvisManager* manager = ManagerOf(m_Application))
        NoteFailedRead(manager->GetRefreshResult());
    UpdateButtons();
}

void QVClientsPropertySheetPage::NoteFailedRead(const Error& result)
{
    // Only over rows: an empty table needs no word of rows kept.
    if (m_Model.GetCount() == 0)
        return;
    m_ShortNote = Kel::String(kRefreshFailed);
    if (!result.GetDetail().IsEmpty())
        m_ShortNote += Kel::String(kLineBreak) + result.GetDetail();
    UpdateNote();
}

void QVClientsPropertySheetPage::OnManagedServerChanged()
{
    m_Runner.Cancel();
    m_WaitingFor = 0;
    m_NewerStatus.Drop();
    m_ShortNote = Kel::String();
    StopFilling();
    RemoveTableRows(m_Model.RemoveAll());
    UpdateNote();
    UpdateButtons();
    Refresh();
}

void QVClientsPropertySheetPage::Reserved3()
{
    Refresh();
}

void QVClientsPropertySheetPage::OnTimer(GuiTimer*)
{
    if (m_Shown)
        Refresh();
}

void QVClientsPropertySheetPage::Refresh()
{
    QuorvisManager* manager = ManagerOf(m_Application);
    if (!m_Initialised || !m_Running || !manager)
        return;
    Error result = kNoError;
    QVStatusSnapshot status = manager->GetSnapshot(result);
    m_NewerStatus.Apply(status, result);
    RefreshFrom(std::move(status), result);
}

void QVClientsPropertySheetPage::RefreshFrom(const QVServerStatus& status, const Error& result)
{
    std::shared_ptr<QVServerStatus> copy = NewSharedStatus();
    *copy = status;
    RefreshFrom(std::move(copy), result);
}

void QVClientsPropertySheetPage::RefreshFrom(QVStatusSnapshot snapshot, const Error& result)
{
    TableViewControl* table = m_Table.Get();
    if (!m_Initialised || !m_Running || !table || !snapshot)
        return;
    const QVServerStatus& status = *snapshot;
    if (!status.m_Valid)
    {
        NoteFailedRead(result);
        return;
    }
    // The snapshot being merged already: the merge goes on.
    if (snapshot == m_Filling)
        return;
    // The rows show what came, no more: a client missing from a short reply has no
    // times to show, and an old row would pass for a current one.
    m_ShortNote = ClientsListedNote(status, result);
    UpdateNote();
    // A merge still under way is overtaken: this snapshot names every client now.
    const std::vector<int> restarted = m_Model.BeginMerge(status);
    RemoveTableRows(restarted);
    if (!restarted.empty())
        UpdateButtons();
    m_Filling = std::move(snapshot);
    m_FillNext = 0;
    FillSlice();
}

void QVClientsPropertySheetPage::FillSlice()
{
    TableViewControl* table = m_Table.Get();
    if (!m_Filling || !table)
        return;
    const QVServerStatus& status = *m_Filling;
    const size_t count = status.m_Clients.size();
    QVClientsTableChanges changes;
    QElapsedTimer clock;
    clock.start();
    while (m_FillNext < count)
    {
        const size_t end = std::min(count, m_FillNext + kRecordsPerClockLook);
        m_Model.MergeRecords(status, m_FillNext, end, m_NextRowId, changes);
        m_FillNext = end;
        if (clock.elapsed() >= m_SliceMs)
            break;
    }
    // The slice's new rows in one insertion: the view hears of them once.
    table->InsertRows(table->GetRowCount(), changes.added, false);
    // A refresh usually moves every time on: one repaint of what shows then costs less
    // than finding each row.
    if (changes.updated.size() > kRowsRepaintedOneByOne)
        table->Invalidate(false);
    else
        for (int rowId : changes.updated)
            table->UpdateRow(rowId);
    if (m_FillNext < count)
    {
        QTimer::singleShot(kSliceBreakMs, m_Queue.get(), [this] { FillSlice(); });
        return;
    }
    m_Filling.reset();
    // The rows that went are counted with those that came.
    const std::vector<int> gone = m_Model.EndMerge();
    RemoveTableRows(gone);
    // Rows that went may have been the selection.
    if (!gone.empty())
        UpdateButtons();
}

void QVClientsPropertySheetPage::StopFilling()
{
    m_Filling.reset();
    m_FillNext = 0;
}

void QVClientsPropertySheetPage::RemoveTableRows(const std::vector<int>& rowIds)
{
    // All at once: a lab's clients that leave together cost one pass, not one each.
    if (TableViewControl* table = m_Table.Get())
        table->RemoveRows(rowIds);
    CountClients();
}

void QVClientsPropertySheetPage::CountClients()
{
    if (m_Budget)
        m_Budget->SetClients(m_Model.GetCount(), m_Model.GetTextCharacters());
}

bool QVClientsPropertySheetPage::GetItemData(TableViewControl*, int columnId, int rowId, TableViewControlItemData& data)
{
    const QVClientsTableRow* row = m_Model.GetRow(rowId);
    const Column* column = FindColumn(columnId);
    if (!row || !column)
        return false;
    data.m_Text = column->text(*this, *row);
    return true;
}

int QVClientsPropertySheetPage::CompareRows(TableViewControl* table, int columnId, int a, int b)
{
    const Column* column = FindColumn(columnId);
    const QVClientsTableRow* first = m_Model.GetRow(a);
    const QVClientsTableRow* second = m_Model.GetRow(b);
    if (!column || !column->order || !first || !second)
        return TableViewControlCallback::CompareRows(table, columnId, a, b);
    return column->order(*this, *first, *second);
}

Kel::String QVClientsPropertySheetPage::GetLastPolledText(const QVClientsTableRow& row) const
{
    // The server time of the snapshot the rows came from: a read that failed since
    // leaves them, and their ages, as that snapshot told them.
    return ManagerOf(m_Application) ? FormatTimeAgo(m_Model.GetLastUptime() - row.lastResponse) : Kel::String();
}

void QVClientsPropertySheetPage::OnSelectionChanged(TableViewControl*)
{
    UpdateButtons();
}

void QVClientsPropertySheetPage::UpdateButtons()
{
    TableViewControl* table = m_Table.Get();
    if (!m_Initialised || !table)
        return;
    EnableControl(ControlId(IDC_CLIENTS_TABLE), m_Running);
    EnableControl(ControlId(IDC_REFRESH_CLIENTS_BUTTON), m_Running);
    bool known = false;
    for (int rowId : table->GetSelectedRowIds())
        if (m_Model.GetRow(rowId))
        {
            known = true;
            break;
        }
    // One request at a time: the buttons wait with it.
    const bool free = m_Running && known && m_WaitingFor == 0;
    EnableControl(ControlId(IDC_SEND_MESSAGE_BUTTON), free);
    EnableControl(ControlId(IDC_CLOSE_CLIENTS_BUTTON), free);
}

void QVClientsPropertySheetPage::UpdateNote()
{
    if (!m_Initialised)
        return;
    Kel::String note;
    if (m_WaitingFor != 0)
        note = Kel::String(ResId(TextsFor(m_WaitingFor).waiting));
    if (!m_ShortNote.IsEmpty())
        note += (note.IsEmpty() ? Kel::String() : Kel::String(kLineBreak)) + m_ShortNote;
    SetControlText(ControlId(IDC_CLIENTS_NOTE_STATIC), note);
    ShowControl(ControlId(IDC_CLIENTS_NOTE_STATIC), !note.IsEmpty());
}

void QVClientsPropertySheetPage::RunRequest(int id, QVRequestRunner::Work work, QVRequestRunner::Done done)
{
    m_WaitingFor = id;
    UpdateNote();
    UpdateButtons();
    m_Runner.Run(ManagerOf(m_Application)->GetAddress(), std::move(work), [this, done] {
        m_WaitingFor = 0;
        UpdateNote();
        UpdateButtons();
        done();
    });
}

void QVClientsPropertySheetPage::GetSelectedClients(std::vector<int>& rowIds, std::vector<std::string>& selectors)
{
    if (!m_Table.Get())
        return;
    for (int rowId : m_Table.Get()->GetSelectedRowIds())
        if (const QVClientsTableRow* row = m_Model.GetRow(rowId))
        {
            rowIds.push_back(rowId);
            selectors.push_back(StringFromUInt(static_cast<unsigned int>(row->clientId)));
        }
}

void QVClientsPropertySheetPage::SendMessageToSelected()
{
    std::vector<int> rowIds;
    std::vector<std::string> selectors;
    GetSelectedClients(rowIds, selectors);
    if (selectors.empty())
        return;
    SendMessageDialog dialog(GetSheetWindow());
    // A request may have started while the dialog was open.
    if (!dialog.DoModal() || !ClientOf(m_Application) || m_Runner.IsBusy())
        return;
    // The clients read the message as UTF-8 whatever this machine's locale is.
    const std::string message = StringToUTF8(dialog.GetMessage()).c_str();
    struct Outcome
    {
        Error result;
        size_t reached = 0;
    };
    auto outcome = std::make_shared<Outcome>();
    const size_t selected = selectors.size();
    RunRequest(
        IDC_SEND_MESSAGE_BUTTON,
        [message, selectors, outcome](QuorvisManagerClient& client) {
            outcome->result = WarnClientsInRequests(client, message, selectors, &outcome->reached);
        },
        [this, outcome, selected] {
            if (!ReportRequest(IDC_SEND_MESSAGE_BUTTON, outcome->result) || outcome->reached >= selected)
                return;
            // The server warns only the clients it still has: the others left since the
            // table was read (another manager may have closed them).
            ShowFailure(GetSheetWindow(), Kel::String(ResId(ControlPanelString::IDS_MESSAGE_REACHED_FEWER),
                                                      Kel::String::FromInt64(static_cast<int64_t>(outcome->reached)),
                                                      Kel::String::FromInt64(static_cast<int64_t>(selected))));
            if (m_Application)
                m_Application->ReadStatusAgain();
        });
}

bool QVClientsPropertySheetPage::ReportRequest(int id, const Error& result)
{
    const RequestTexts& texts = TextsFor(id);
    if (ReportRequestResult(GetSheetWindow(), Kel::String(ResId(texts.failed)), result,
                            Kel::String(ResId(texts.request))))
        return true;
    // Perhaps carried out all the same: the server is read again to show what it did.
    if (IsNoAnswer(result) && m_Application)
        m_Application->ReadStatusAgain();
    return false;
}

void QVClientsPropertySheetPage::CloseSelectedClients()
{
    std::vector<int> rowIds;
    std::vector<std::string> selectors;
    GetSelectedClients(rowIds, selectors);
    m_Model.RemoveRows(rowIds);
    RemoveTableRows(rowIds);
    UpdateButtons();
    if (selectors.empty() || !ClientOf(m_Application))
        return;
    // Written by the work, read by the done once the work has returned.
    struct Outcome
    {
        Error request;
        std::shared_ptr<QVServerStatus> read = NewSharedStatus();
        Error readResult;
    };
    auto outcome = std::make_shared<Outcome>();
    RunRequest(
        IDC_CLOSE_CLIENTS_BUTTON,
        [selectors, outcome](QuorvisManagerClient& client) {
            outcome->request = CloseClientsInRequests(client, selectors);
            // What the server has left: a client it still has comes back.
            outcome->readResult = client.GetStatus(*outcome->read, QVManagement::kReplySeconds);
        },
        [this, outcome] {
            if (QuorvisManager* manager = ManagerOf(m_Application))
                m_NewerStatus.Keep(outcome->read, outcome->readResult, *manager->GetSnapshot());
            Refresh();
            ReportRequest(IDC_CLOSE_CLIENTS_BUTTON, outcome->request);
        });
}
