#include "Projects/ControlPanel/QVLogPropertySheetPage.h"

#include "Gui/Controls/TableViewControl.h"
#include "Gui/Controls/TableViewControlItemData.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Gui/Windows/FileDialog.h"
#include "Gui/Windows/FileDialogType.h"
#include "Gui/Windows/GuiTimer.h"
#include "Gui/Windows/OneShotTimer.h"
#include "Platform/PlatformSpecialFolders.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/InsertLogCommentDialog.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVFailureReport.h"
#include "Projects/ControlPanel/QVNoAnswer.h"
#include "Projects/ControlPanel/QVPanelMemoryBudget.h"
#include "Projects/ControlPanel/QVTableColumnWidth.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisManager.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Utils/ErrorTranslator.h"
#include "Utils/EscapedText.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/ResId.h"
#include "Utils/StringReplace.h"
#include "Utils/TextEncodings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>

namespace {

struct ColumnRow
{
    int columnId;
    int titleId;
    int width;
};
const ColumnRow kColumns[] = {
    {LOG_COLUMN_LINE, ControlPanelString::IDS_LINE, 54},
    {LOG_COLUMN_TIME, ControlPanelString::IDS_TIME, 135},
    {LOG_COLUMN_ADDRESS, ControlPanelString::IDS_CLIENT_ADDRESS, 108},
    {LOG_COLUMN_MESSAGE, ControlPanelString::IDS_MESSAGE, 426},
};
const TableViewColumnType kPlainTextColumn = TABLE_COLUMN_TEXT;
const TableViewColumnAlignment kLeftAligned = TABLE_ALIGN_LEFT;

// The controls that work only while the server runs.
const int kServerControls[] = {
    QVLogPropertySheetPage::IDC_LOG_TABLE,          QVLogPropertySheetPage::IDC_SAVE_LOG_AS_BUTTON,
    QVLogPropertySheetPage::IDC_CLEAR_LOG_BUTTON,   QVLogPropertySheetPage::IDC_MARK_BUTTON,
    QVLogPropertySheetPage::IDC_REFRESH_LOG_BUTTON, QVLogPropertySheetPage::IDC_COMMENT_BUTTON,
    QVLogPropertySheetPage::IDC_STATUS_BUTTON,
};

// Save As: the file type offered, the name proposed at first and the extension every
// saved log gets.
const int kTextFilesType = ControlPanelString::IDS_LOG_TEXT_FILES;
const wchar_t kTextExtension[] = L"txt";
const wchar_t kFirstSaveName[] = L"log.txt";
const int kReplaceQuestion = ControlPanelString::IDS_LOG_REPLACE_QUESTION;
const int kSaveFailed = ControlPanelString::IDS_LOG_SAVE_FAILED;

// Rows added between two looks at the clock while a slice runs.
const size_t kRowsPerClockLook = 256;
// The times whose texts the Time column must hold: the 28th of every month at
// 23:59:58, of a year with four digits; the widest of them sizes the column.
const int kSampleYear = 2026;
const int kSampleDay = 28;
const int kSampleHour = 23;
const int kSampleMinute = 59;
const int kSampleSecond = 58;
const int kMonths = 12;
// The widest text of the Client Address column: an address of three digits a part.
const char kWidestAddress[] = "255.255.255.255";

// Kept for the run of the program, as the user left them.
Kel::String& RememberedComment()
{
    static Kel::String comment;
    return comment;
}

DiskFile& RememberedSaveFile()
{
    static DiskFile file(DiskFolder::GetDesktopFolder(), Kel::String(kFirstSaveName));
    return file;
}

// Where Save As opens: the folder of the last file saved, else the user's Desktop,
// else the home folder, whichever exists first.
DiskFolder SaveAsFolder(const DiskFile& remembered)
{
    const DiskFolder home(FromUTF8(Platform::GetHomeFolder()));
    for (const DiskFolder& folder : {remembered.GetParentFolder(), DiskFolder::GetDesktopFolder()})
        if (folder.IsSet() && folder.Exists())
            return folder;
    return home;
}

Kel::String Text(int id)
{
    return LoadResIdString(ResId(id));
}

Kel::String WithName(int text, const DiskFile& file)
{
    return StringUtils::ReplaceAll(Text(text), Kel::String(L"%1"), file.GetPath());
}

Kel::String Counted(int text, size_t first, size_t second)
{
    Kel::String counted =
        StringUtils::ReplaceAll(Text(text), Kel::String(L"%1"), Kel::String::FromInt64(static_cast<int64_t>(first)));
    return StringUtils::ReplaceAll(counted, Kel::String(L"%2"), Kel::String::FromInt64(static_cast<int64_t>(second)));
}

} // namespace

const int QVLogPropertySheetPage::kLoadingText = ControlPanelString::IDS_LOG_LOADING;
const int QVLogPropertySheetPage::kShowingRowsText = ControlPanelString::IDS_LOG_SHOWING_ROWS;
const int QVLogPropertySheetPage::kReadFailedText = ControlPanelString::IDS_LOG_READ_FAILING;
const int QVLogPropertySheetPage::kRecoveredText = ControlPanelString::IDS_LOG_RECOVERED;
const int QVLogPropertySheetPage::kDroppedText = ControlPanelString::IDS_LOG_ROWS_DROPPED;
const int QVLogPropertySheetPage::kSavedFromText = ControlPanelString::IDS_LOG_SAVED_FROM;
const int QVLogPropertySheetPage::kReadFailedAlert = ControlPanelString::IDS_LOG_READ_FAILED;
const int QVLogPropertySheetPage::kMarkFailedAlert = ControlPanelString::IDS_LOG_MARK_FAILED;
const int QVLogPropertySheetPage::kStatusFailedAlert = ControlPanelString::IDS_LOG_STATUS_FAILED;
const int QVLogPropertySheetPage::kCommentFailedAlert = ControlPanelString::IDS_LOG_COMMENT_FAILED;
const int QVLogPropertySheetPage::kClearFailedAlert = ControlPanelString::IDS_LOG_CLEAR_FAILED;

QVLogPropertySheetPage::QVLogPropertySheetPage(QVControlPanelApp* application, int formId,
                                               TabsPropertySheetWindow* sheet, const Kel::String& title) :
    PropertySheetPageForModelessWindow(formId, sheet, title),
    m_Application(application),
    m_RowsShown(0),
    m_Running(false),
    m_Initialised(false),
    m_Shown(false),
    m_NextLine(1),
    m_Generation(0),
    m_Reread(false),
    m_RefreshPending(false),
    m_ReadFailing(false),
    m_ReadFailureTold(false),
    m_ShowingProgress(false),
    m_Timer(GuiTimer::Create(kRefreshPeriodMs)),
    m_OneShotTimer(new OneShotTimer(kOneShotTickMs, [this] { Refresh(); })),
    m_ServerStart(LogRow::kNoTime),
    m_LastUptime(-1),
    m_Queue(new QObject()),
    m_Loader(new QVLogLoader([this](QVLogLoader::Result& result) { OnLoaded(result); }))
{
    FollowServerUptime();
    m_Timer->AddCallback(this);
}

QVLogPropertySheetPage::~QVLogPropertySheetPage()
{
    SetMemoryBudget(nullptr);
    // The load and the queued slices go before the rows and the table they touch.
    m_Loader.reset();
    m_Queue.reset();
    m_Timer->RemoveCallback(this);
    GuiTimer::Destroy(m_Timer);
    m_OneShotTimer.Reset(nullptr);
    m_Table.Reset(nullptr);
}

void QVLogPropertySheetPage::OnInitPage(GuiWindow*)
{
    m_Table.Reset(new TableViewControl(this, this, ControlId(IDC_LOG_TABLE)));
    for (const ColumnRow& column : kColumns)
        m_Table.Get()->AppendColumn(kPlainTextColumn, Kel::String(ResId(column.titleId)), column.columnId, column.width,
                                    kLeftAligned);
    SizeColumns();
    m_Initialised = true;
    Refresh();
    UpdateButtons();
}

bool QVLogPropertySheetPage::OnCommandId(int id)
{
    switch (id)
    {
        case IDC_SAVE_LOG_AS_BUTTON: SaveAs(); return true;
        case IDC_CLEAR_LOG_BUTTON: Clear(); return true;
        case IDC_REFRESH_LOG_BUTTON: Refresh(); return true;
        case IDC_MARK_BUTTON: InsertMark(); return true;
        case IDC_STATUS_BUTTON: InsertStatus(); return true;
        case IDC_COMMENT_BUTTON: InsertComment(); return true;
        default: return false;
    }
}

void QVLogPropertySheetPage::OnPageShown()
{
    m_Shown = true;
}

void QVLogPropertySheetPage::OnBeforePageChange(int)
{
    m_Shown = false;
}

void QVLogPropertySheetPage::OnServerStateChanged(bool running)
{
    if (running)
        FollowServerUptime();
    m_Running = running;
    if (running)
        Refresh();
    UpdateButtons();
}

void QVLogPropertySheetPage::OnManagedServerChanged()
{
    // Its status is read beside the GUI thread: the switch is known before its uptime.
    m_Loader->Abort();
    m_Actions.clear();
    StartOver();
    m_Reread = false;
    m_LastServer.clear();
    m_LastUptime = -1;
    UpdateButtons();
}

bool QVLogPropertySheetPage::GetItemData(TableViewControl*, int columnId, int rowId, TableViewControlItemData& data)
{
    return m_Items.GetCellText(rowId, columnId, data.m_Text);
}

void QVLogPropertySheetPage::OnSelectionChanged(TableViewControl*)
{
    UpdateButtons();
}

void QVLogPropertySheetPage::OnTimer(GuiTimer*)
{
    if (m_Shown && m_Running)
        Refresh();
}

bool QVLogPropertySheetPage::IsLoading() const
{
    return m_Loader->IsLoading() || !m_Actions.empty() || m_RowsShown < m_Items.GetCount();
}

Kel::String QVLogPropertySheetPage::DescribeFailure(int sentence, const Error& error)
{
    // The translator's sentence for a request that got no answer speaks of "the
    // client": here the server is meant, and the sentence says what failed.
    Kel::String text = Text(sentence) + L" E" + Kel::String::FromInt(error.GetCode());
    bool reasoned = false;
    for (const Kel::String* reason : {&error.GetMessage(), &error.GetDetail()})
        if (!reason->IsEmpty())
        {
            text += L"\n" + EscapeControlCharacters(*reason);
            reasoned = true;
        }
    // Without a reason of its own, what the code means here (the translator's sentence
    // for it would blame "the client").
    if (!reasoned)
        text += error.GetCode() == PROTOCOL_NOT_SENT
                    ? L"\n" + Text(ControlPanelString::IDS_LOG_NOT_ANSWERED_OR_NOT_SENT)
                    : L"\n" + ErrorTranslator::GetTranslator().Translate(error);
    return text;
}

void QVLogPropertySheetPage::Refresh()
{
    if (!m_Running || !GetClient())
        return;
    FollowServerUptime();
    if (m_Loader->IsLoading())
    {
        m_RefreshPending = true;
        return;
    }
    m_RefreshPending = false;
    QVLogLoader::Request request;
    request.server = m_Application->GetManager()->GetAddress();
    request.serverStart = m_ServerStart;
    request.generation = m_Generation;
    if (!m_Reread)
    {
        request.firstLine = m_NextLine;
        request.parseState = m_Items.GetParseState();
        request.chunk = m_Items.GetChunkCount();
        // The last line held comes again first: a log that lost it (another manager's
        // Clear) is noticed and read afresh.
        if (m_NextLine > 1 && !m_Items.IsTextEmpty())
        {
            request.firstLine = m_NextLine - 1;
            request.checkFirstLine = true;
            request.expectedFirstLine = m_Items.GetLastLine();
        }
    }
    if (!m_Loader->Start(request))
        return;
    // A load that takes a while shows that it runs.
    QTimer::singleShot(kLoadingShownAfterMs, m_Queue.get(), [this] {
        if (m_Loader->IsLoading())
            SetStateText(Text(kLoadingText), true);
    });
}

void QVLogPropertySheetPage::OnLoaded(QVLogLoader::Result& result)
{
    if (result.request.action == QVLogLoader::Action::READ)
        OnRead(result);
    else
        OnActionDone(result);
    StartNext();
}

void QVLogPropertySheetPage::StartAction(QVLogLoader::Action action, const std::string& comment)
{
    if (!GetClient())
        return;
    QVLogLoader::Request request;
    request.action = action;
    request.server = m_Application->GetManager()->GetAddress();
    request.comment = comment;
    request.generation = m_Generation;
    m_Actions.push_back(request);
    StartNext();
}

void QVLogPropertySheetPage::StartNext()
{
    if (m_Loader->IsLoading())
        return;
    if (!m_Actions.empty())
    {
        const QVLogLoader::Request request = m_Actions.front();
        m_Actions.pop_front();
        if (!m_Loader->Start(request))
            m_Actions.push_front(request);
        return;
    }
    if (m_RefreshPending)
        Refresh();
}

void QVLogPropertySheetPage::OnActionDone(const QVLogLoader::Result& result)
{
    struct ActionRow
    {
        QVLogLoader::Action action;
        int failed;
        // As its user knows it (its button), when no answer came: a string id.
        int request;
    };
    static const ActionRow kActions[] = {
        {QVLogLoader::Action::MARK, kMarkFailedAlert, ControlPanelString::IDS_MARK_REQUEST},
        {QVLogLoader::Action::STATUS, kStatusFailedAlert, ControlPanelString::IDS_STATUS_REQUEST},
        {QVLogLoader::Action::COMMENT, kCommentFailedAlert, ControlPanelString::IDS_COMMENT_REQUEST},
        {QVLogLoader::Action::CLEAR, kClearFailedAlert, ControlPanelString::IDS_CLEAR_REQUEST},
    };
    if (result.error.IsError())
    {
        // A Clear the server did not acknowledge keeps the rows: its log is as it was,
        // or, cleared after all, the next refresh finds it new and reads it whole.
        for (const ActionRow& row : kActions)
            if (row.action == result.request.action)
                ShowFailure(DialogParent(), IsNoAnswer(result.error)
                                                ? NoAnswerSentence(Kel::String(ResId(row.request))) + L"\n" +
                                                      ErrorTranslator::GetTranslator().Translate(result.error)
                                                : DescribeFailure(row.failed, result.error));
        // Perhaps carried out all the same: the log is read again to show it.
        if (IsNoAnswer(result.error))
            m_OneShotTimer.Get()->Start(kInsertRefreshDelayMs);
        return;
    }
    if (result.request.action != QVLogLoader::Action::CLEAR)
    {
        // Time for the server to write the lines before they are read.
        m_OneShotTimer.Get()->Start(kInsertRefreshDelayMs);
        return;
    }
    StartOver();
    UpdateButtons();
}

void QVLogPropertySheetPage::OnRead(QVLogLoader::Result& result)
{
    // Cleared or started over since: those lines belong to another log.
    if (result.request.generation != m_Generation)
        return;
    if (result.logChanged)
    {
        m_Reread = true;
        Refresh();
        return;
    }
    if (result.error.IsError())
    {
        m_Reread = true;
        m_ReadFailing = true;
        SetStateText(Text(kReadFailedText), false);
        // Told once, to a user looking at the log of a server that runs: a refresh
        // behind another tab, or of a server that has just stopped, waits for that.
        if (!m_ReadFailureTold && m_Shown && m_Running)
        {
            m_ReadFailureTold = true;
            ShowFailure(DialogParent(), DescribeFailure(kReadFailedAlert, result.error));
        }
        UpdateButtons();
        return;
    }
    // Only the load asked for while rereading can come back then: its log replaces
    // the rows.
    if (m_Reread)
        StartOver();
    m_Reread = false;
    m_NextLine = result.request.firstLine + result.lines;
    m_Items.Append(std::move(result.bytes), std::move(result.rows), result.parseState);
    DropPastWindow();
    if (m_ReadFailing)
    {
        m_ReadFailing = false;
        m_ReadFailureTold = false;
        SetStateText(Text(kRecoveredText), false);
    }
    EndProgress();
    ScheduleRows();
    UpdateButtons();
}

void QVLogPropertySheetPage::SetKeptBounds(size_t rows, size_t bytes)
{
    m_WindowRows = rows;
    m_WindowBytes = bytes;
    ApplyKeptBounds();
}

void QVLogPropertySheetPage::SetMemoryBudget(QVPanelMemoryBudget* budget)
{
    if (m_Budget)
        m_Budget->SetLogShareListener({});
    m_Budget = budget;
    if (m_Budget)
        m_Budget->SetLogShareListener([this] { OnBudgetChanged(); });
    ApplyKeptBounds();
}

void QVLogPropertySheetPage::ApplyKeptBounds()
{
    const double share = m_Budget ? m_Budget->GetLogShare() : 1.0;
    // The last line always stays: a window never holds less than one row.
    m_Items.SetKeptBounds(std::max<size_t>(1, static_cast<size_t>(double(m_WindowRows) * share)),
                          std::max<size_t>(1, static_cast<size_t>(double(m_WindowBytes) * share)));
}

void QVLogPropertySheetPage::DropPastWindow()
{
    if (m_Items.DropOldest() == 0)
        return;
    // The kept rows join the table again in slices: removing many of its rows one by
    // one would hold the window.
    m_RowsShown = 0;
    if (m_Table.Get())
        m_Table.Get()->RemoveAllRows();
    m_RestingText = Counted(kDroppedText, m_Items.GetDroppedRows() + 1, m_Items.GetFirstKeptLine());
    SetStateText(m_RestingText, false);
}

void QVLogPropertySheetPage::OnBudgetChanged()
{
    ApplyKeptBounds();
    // A load under way read on from the rows as they are: its result drops them.
    if (m_Loader->IsLoading())
        return;
    DropPastWindow();
    ScheduleRows();
}

void QVLogPropertySheetPage::ScheduleRows()
{
    // A timer, not a posted call: input, painting and other timers get their turn
    // between two slices.
    if (m_RowsShown < m_Items.GetCount())
        QTimer::singleShot(kSliceBreakMs, m_Queue.get(), [this] { AddRows(); });
}

void QVLogPropertySheetPage::AddRows()
{
    TableViewControl* table = m_Table.Get();
    const size_t count = m_Items.GetCount();
    if (!table || m_RowsShown >= count)
        return;
    QTableView* view = table->GetQTableView();
    QScrollBar* bar = view ? view->verticalScrollBar() : nullptr;
    const bool atBottom = !bar || bar->value() >= bar->maximum();
    const int position = bar ? bar->value() : 0;

    QElapsedTimer clock;
    clock.start();
    while (m_RowsShown < count)
    {
        table->InsertRow(table->GetRowCount(), m_Items.GetRowId(m_RowsShown), false);
        ++m_RowsShown;
        if (m_RowsShown % kRowsPerClockLook == 0 && clock.elapsed() >= kSliceMs)
            break;
    }
    // After the table's own refresh of the new rows, which may scroll to them.
    QTimer::singleShot(0, m_Queue.get(), [this, atBottom, position] {
        QTableView* shown = m_Table.Get() ? m_Table.Get()->GetQTableView() : nullptr;
        if (!shown)
            return;
        if (atBottom)
            shown->scrollToBottom();
        else
            shown->verticalScrollBar()->setValue(position);
    });
    if (m_RowsShown < count)
    {
        SetStateText(Counted(kShowingRowsText, m_RowsShown, count), true);
        ScheduleRows();
    }
    else
    {
        EndProgress();
    }
}

void QVLogPropertySheetPage::InsertMark()
{
    StartAction(QVLogLoader::Action::MARK);
}

void QVLogPropertySheetPage::InsertStatus()
{
    StartAction(QVLogLoader::Action::STATUS);
}

void QVLogPropertySheetPage::InsertComment()
{
    if (!GetClient())
        return;
    InsertLogCommentDialog dialog(DialogParent(), RememberedComment());
    if (!dialog.DoModal())
        return;
    RememberedComment() = dialog.GetComment();
    StartAction(QVLogLoader::Action::COMMENT, ToUTF8(dialog.GetComment()));
}

void QVLogPropertySheetPage::Clear()
{
    if (GetClient())
    {
        StartAction(QVLogLoader::Action::CLEAR);
        return;
    }
    StartOver();
    UpdateButtons();
}

void QVLogPropertySheetPage::StartOver()
{
    ++m_Generation;
    m_Items.Clear();
    m_RowsShown = 0;
    if (m_Table.Get())
        m_Table.Get()->RemoveAllRows();
    m_NextLine = 1;
    m_RestingText = Kel::String();
    if (!m_ShowingProgress && !m_ReadFailing)
        SetStateText(m_RestingText, false);
    EndProgress();
}

void QVLogPropertySheetPage::SaveAs()
{
    DiskFile& remembered = RememberedSaveFile();
    FileDialogTypeList types;
    FileDialogType* type = new FileDialogType;
    type->m_Description = Text(kTextFilesType);
    type->m_Extensions.Append(kTextExtension);
    types.Append(type);
    SaveFileDialog dialog(DialogParent(), Kel::String(ResId(ControlPanelString::IDS_SAVE_LOG_AS)), remembered,
                          SaveAsFolder(remembered), &types, Text(kTextFilesType), Kel::String(kTextExtension), 0);
    if (!dialog.DoModal())
        return;
    const DiskFile confirmed = dialog.GetFile();
    DiskFile target = confirmed;
    target.SetExtension(Kel::String(kTextExtension), false, false);
    remembered = target;
    // The dialog asked about the name it was given; the saved log must not replace
    // another file unasked.
    if (target.IsDifferent(confirmed) && target.Exists() &&
        !DialogParent()->AskYesNo(WithName(kReplaceQuestion, target)))
        return;
    std::string reason;
    if (!m_Items.SaveText(ToUTF8(target.GetPath()), reason))
        ShowFailure(DialogParent(), WithName(kSaveFailed, target) + L"\n" + FromUTF8(reason));
    else if (m_Items.GetDroppedRows() > 0)
        DialogParent()->ShowMessage(Counted(kSavedFromText, m_Items.GetDroppedRows() + 1, m_Items.GetFirstKeptLine()));
}

void QVLogPropertySheetPage::FollowServerUptime()
{
    if (!m_Application || !m_Application->GetManager())
        return;
    QuorvisManager* manager = m_Application->GetManager();
    const QVStatusSnapshot snapshot = manager->GetSnapshot();
    const QVServerStatus& status = *snapshot;
    if (!status.m_Valid || status.m_State == SERVER_STOPPED)
        return;
    const QVServerAddress& address = manager->GetAddress();
    const std::string server = address.GetHost() + ":" + std::to_string(address.GetPort());
    // Another server, or a lower uptime (restarted or reloaded): a new log with new
    // line numbers.
    if ((!m_LastServer.empty() && server != m_LastServer) || (m_LastUptime >= 0 && status.m_Uptime < m_LastUptime))
    {
        // A request to the server before (one that never ends, too) must not hold
        // up this one's log: its result is dropped anyway.
        if (server != m_LastServer)
        {
            m_Loader->Abort();
            m_Actions.clear();
        }
        StartOver();
        m_Reread = false;
        UpdateButtons();
    }
    m_LastServer = server;
    m_LastUptime = status.m_Uptime;
    const TimeValue now = TimeFormatter::GetCurrentTime();
    if (status.m_Uptime < now)
        m_ServerStart = now - status.m_Uptime;
}

void QVLogPropertySheetPage::SizeColumns()
{
    QTableView* view = m_Table.Get()->GetQTableView();
    if (!view)
        return;
    QStringList times;
    for (int month = 1; month <= kMonths; ++month)
    {
        bool valid = false;
        const TimeValue sample = TimeFormatter(true).TimeFromFields(
            TimeFields{kSampleYear, month, kSampleDay, kSampleHour, kSampleMinute, kSampleSecond}, valid);
        if (valid)
            times << ToQString(TimeFormatter::Format(sample, TimeFormatter::SHORT_DATE_TIME_SECONDS));
    }
    const QStringList addresses = {QString::fromLatin1(kWidestAddress),
                                   ToQString(LoadResIdString(ResId(ControlPanelString::IDS_STATUS))),
                                   ToQString(LoadResIdString(ResId(ControlPanelString::IDS_COMMENT))),
                                   QString::fromWCharArray(LogTableItemList::kServerNoteLabel)};
    for (const auto& column : {std::make_pair(LOG_COLUMN_TIME, times), std::make_pair(LOG_COLUMN_ADDRESS, addresses)})
    {
        const QString title = view->model()->headerData(column.first, Qt::Horizontal).toString();
        const int width = ColumnWidthToFit(*m_Table.Get(), title, column.second);
        m_Table.Get()->SetColumnWidth(column.first, std::max(width, view->columnWidth(column.first)));
    }
}

void QVLogPropertySheetPage::SetStateText(const Kel::String& text, bool progress)
{
    m_ShowingProgress = progress;
    if (m_Initialised)
        SetControlText(ControlId(IDC_LOG_STATE_STATIC), text);
}

void QVLogPropertySheetPage::EndProgress()
{
    if (m_ShowingProgress && !IsLoading())
        SetStateText(m_RestingText, false);
}

void QVLogPropertySheetPage::UpdateButtons()
{
    if (!m_Initialised)
        return;
    for (int id : kServerControls)
        EnableControl(ControlId(id), m_Running);
    EnableControl(ControlId(IDC_SAVE_LOG_AS_BUTTON), m_Running && !m_Items.IsTextEmpty());
}

QuorvisManagerClient* QVLogPropertySheetPage::GetClient() const
{
    return m_Application && m_Application->GetManager() ? m_Application->GetManager()->GetClient() : nullptr;
}

GuiWindow* QVLogPropertySheetPage::DialogParent()
{
    GuiWindow* sheet = GetSheetWindow();
    return sheet ? sheet : this;
}
