// QVLogPropertySheetPage: the "Log" tab (form 2006). It shows the managed server's log
// as a table, one row per line that says something (a client's message, a mark, a line
// of the server's status block, a comment), and downloads only the lines after those it
// has. Mark, Status and Comment write into the server's log and refresh two seconds
// later; Clear empties it; Save As writes the bytes downloaded since the last Clear,
// exactly as the server sent them. While the page is the visible tab and the server
// runs, it refreshes every 10 s.
//
// The download and the reading of the lines run off the GUI thread (QVLogLoader); the
// rows then join the table in slices short enough that the window keeps answering,
// and the state line under the table says how far the page is. A refresh while a load
// runs is done when it ends. New rows keep a view that showed the last row at the
// bottom; a view scrolled elsewhere stays where it was.
//
// Mark, Status, Comment and Clear run off the GUI thread too, one after the other in
// the order asked, and the window goes on meanwhile. A failed download, Mark, Status,
// Comment or Clear is told in an alert that names the action, with its reason, and on
// standard error; a download that keeps failing is told once (while the page is in
// front and the server runs), the state line says so meanwhile, and says when the log
// can be read again.
//
// The page keeps a bounded window of the log (LogTableItemList): once older lines were
// dropped the state line says so, and Save As saves what is kept and says where it
// starts.
//
// A server whose uptime went down since the last refresh was restarted or reloaded with
// a new log, and another managed server has a log of its own: the page starts over as
// its Clear does, without asking the server. After a failed download the next refresh
// asks for the whole log again and replaces the rows only if that succeeds, so a log
// another manager cleared is read afresh instead of waiting out each refresh for lines
// that no longer exist. GUI thread only.
#pragma once

#include "Gui/Controls/TableViewControlCallback.h"
#include "Gui/Windows/Composite/PropertySheetPageForModelessWindow.h"
#include "Gui/Windows/TimerCallback.h"
#include "Projects/ControlPanel/QVLogLoader.h"
#include "Projects/ControlPanel/QVLogTableItems.h"
#include "Projects/ControlPanel/QVServerState.h"
#include "Utils/KelString.h"
#include "Utils/TOwnedPtr.h"
#include "Utils/TimeFormatter.h"

#include <deque>
#include <memory>
#include <string>

class Error;
class GuiTimer;
class OneShotTimer;
class QObject;
class QVControlPanelApp;
class QVPanelMemoryBudget;
class QuorvisManagerClient;
class TableViewControl;

class QVLogPropertySheetPage : public PropertySheetPageForModelessWindow,
                               public TableViewControlCallback,
                               public QVServerStateChangedCallback,
                               public TimerCallback
{
public:
    enum : int
    {
        IDC_LOG_TABLE = 1063,
        IDC_MARK_BUTTON = 1069,
        IDC_COMMENT_BUTTON = 1071,
        IDC_STATUS_BUTTON = 1072,
        IDC_REFRESH_LOG_BUTTON = 1075,
        IDC_SAVE_LOG_AS_BUTTON = 2022,
        IDC_CLEAR_LOG_BUTTON = 2023,
        // The state line: loading, a download that fails, and its recovery.
        IDC_LOG_STATE_STATIC = 2024,
    };
    // How often the visible page refreshes.
    static constexpr int kRefreshPeriodMs = 10000;
    // The one-shot timer's tick, and the delay after an insert: time for the server to
    // write the lines before they are read.
    static constexpr int kOneShotTickMs = 2000;
    static constexpr int kInsertRefreshDelayMs = 2000;
    // Rows join the table for at most this long at a time, then the window gets its
    // turn (the next slice waits at least kSliceBreakMs): far below what a user feels
    // as a freeze, also on a busy machine.
    static constexpr int kSliceMs = 25;
    static constexpr int kSliceBreakMs = 1;
    // A load that lasts longer than this is shown on the state line; a quick one is
    // not, so that refreshes without news change nothing on screen.
    static constexpr int kLoadingShownAfterMs = 300;

    // The state line's texts (string ids).
    static const int kLoadingText;
    static const int kShowingRowsText;
    static const int kReadFailedText;
    static const int kRecoveredText;
    // The state line once older lines were dropped, and the note after a Save As of
    // what is kept.
    static const int kDroppedText;
    static const int kSavedFromText;
    // The alerts of a failed request, before its reason.
    static const int kReadFailedAlert;
    static const int kMarkFailedAlert;
    static const int kStatusFailedAlert;
    static const int kCommentFailedAlert;
    static const int kClearFailedAlert;

    // The application and the sheet are not owned and outlive the page.
    QVLogPropertySheetPage(QVControlPanelApp* application, int formId, TabsPropertySheetWindow* sheet,
                           const Kel::String& title);
    ~QVLogPropertySheetPage() override;

    void OnInitPage(GuiWindow* sheetWindow) override;
    bool OnCommandId(int id) override;
    void OnPageShown() override;
    void OnBeforePageChange(int newIndex) override;

    void OnServerStateChanged(bool running) override;
    // Another server: another log with its own line numbers, read from its first line;
    // what was asked of the server before is dropped.
    void OnManagedServerChanged() override;
    bool GetItemData(TableViewControl* table, int columnId, int rowId, TableViewControlItemData& data) override;
    void OnSelectionChanged(TableViewControl* table) override;
    void OnTimer(GuiTimer* timer) override;

    // Starts a download of the lines after those the page has (or, while one runs,
    // another once it ends). Nothing unless the server runs and the manager has a client.
    void Refresh();

    // Whether a request runs or waits, or read rows still wait for their turn in the
    // table.
    bool IsLoading() const;
    // The downloaded bytes since the last Clear (those kept).
    const LogTableItemList& GetItems() const { return m_Items; }
    // A smaller window than LogTableItemList keeps (for tests); the budget's share
    // of it is kept.
    void SetKeptBounds(size_t rows, size_t bytes);
    // The panel's bound the window shares with the clients table: the page keeps the
    // share of its window the budget allows, and drops older lines at once when the
    // share shrinks (or, while a load runs, when it is in). Not owned, outlives the
    // page; null for the whole window.
    void SetMemoryBudget(QVPanelMemoryBudget* budget);

    // The sentence naming what failed, the error's code after it, and on lines of
    // their own its reason: the server's message and the detail (the socket's words,
    // whom the panel waited for and how long); the translator's text when the error
    // carries neither.
    static Kel::String DescribeFailure(int sentence, const Error& error);

private:
    void InsertMark();
    void InsertStatus();
    void InsertComment();
    void Clear();
    void SaveAs();
    // Queues a request that writes into the log; it runs once those before it have.
    void StartAction(QVLogLoader::Action action, const std::string& comment = std::string());
    // Starts the next queued request, else a refresh asked for meanwhile.
    void StartNext();
    // A Mark, Status, Comment or Clear's outcome: the delayed refresh (Clear: the rows
    // start over) after success, the alert with the reason otherwise.
    void OnActionDone(const QVLogLoader::Result& result);
    // What a download's result changes.
    void OnRead(QVLogLoader::Result& result);
    // The window's bounds the budget allows now, given to the rows.
    void ApplyKeptBounds();
    // Drops the oldest lines past the window; the kept rows join the table again.
    void DropPastWindow();
    // The budget's share changed: the window follows it, at once unless a load runs.
    void OnBudgetChanged();
    // The rows, the bytes and the counters as after Clear, without asking the server.
    void StartOver();
    // The server start from the manager's snapshot; another managed server or a lower
    // uptime than at the last refresh starts the page over first.
    void FollowServerUptime();
    void OnLoaded(QVLogLoader::Result& result);
    // Adds the next slice of read rows to the table; schedules the one after.
    void AddRows();
    void ScheduleRows();
    // The Time column as wide as the longest date and time the format gives, the
    // Client Address column as the widest address; each at least as its title.
    void SizeColumns();
    // progress: the text says how far a load is, and goes when it ends; any other
    // (a failure, a recovery) stays until the next.
    void SetStateText(const Kel::String& text, bool progress);
    void EndProgress();
    void UpdateButtons();
    QuorvisManagerClient* GetClient() const;
    // The sheet's window, else the page: parent of the dialogs.
    GuiWindow* DialogParent();

    QVControlPanelApp* m_Application;
    TOwnedPtr<TableViewControl> m_Table;
    // Every byte downloaded since construction or the last Clear, and its rows.
    LogTableItemList m_Items;
    // The window at the whole share: LogTableItemList's, or the test's.
    size_t m_WindowRows = LogTableItemList::kMaxKeptRows;
    size_t m_WindowBytes = LogTableItemList::kMaxKeptBytes;
    QVPanelMemoryBudget* m_Budget = nullptr;
    // Rows of m_Items already in the table (the first ones).
    size_t m_RowsShown;
    bool m_Running;
    bool m_Initialised;
    bool m_Shown;
    // The first server line to ask for (from 1).
    int m_NextLine;
    // Changed by every start-over: a load started before one is dropped.
    uint64_t m_Generation;
    // The next refresh asks from line 1 and replaces the rows when it succeeds.
    bool m_Reread;
    // A refresh was asked for while a load ran.
    bool m_RefreshPending;
    // Requests that write into the log, waiting for the one that runs.
    std::deque<QVLogLoader::Request> m_Actions;
    // A download failed and none has succeeded since; the state line says so.
    bool m_ReadFailing;
    // ... and its alert was shown.
    bool m_ReadFailureTold;
    // The state line says how far a load is.
    bool m_ShowingProgress;
    // What the state line says when nothing else is to be said.
    Kel::String m_RestingText;
    GuiTimer* m_Timer;
    TOwnedPtr<OneShotTimer> m_OneShotTimer;
    // Seconds since 1970 when the server started; 0 until known.
    TimeValue m_ServerStart;
    // The server's uptime when last read; -1 before.
    int m_LastUptime;
    // "host:port" of the server whose log the rows show; empty before the first.
    std::string m_LastServer;
    // Context of the slices and scrolls queued on the GUI thread: they go with it.
    std::unique_ptr<QObject> m_Queue;
    // Goes before everything its result would touch.
    std::unique_ptr<QVLogLoader> m_Loader;
};
