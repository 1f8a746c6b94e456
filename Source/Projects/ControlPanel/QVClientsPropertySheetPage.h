// QVClientsPropertySheetPage: the "Clients" tab (form 2005): one row per client of the
// managed server's status snapshot, kept across refreshes by client id, with Send
// Message and Close Selected Clients for the selection. The page refreshes every 10 s
// while it is the visible tab, when it is shown, when the server starts answering and
// on Refresh; only while the server answers. The Last Polled cell is computed when it
// is drawn, from the manager's latest snapshot, so it follows the monitor without a
// refresh of the row.
//
// Send Message and Close Selected Clients run off the GUI thread (QVRequestRunner):
// while one waits, the note under the table says so and both buttons are greyed; a
// failure comes later in an alert that names it, with the reason, and on standard
// error. A snapshot short of its count (records lost on the way) lists the records
// that came and says "N of M clients listed" with the reason; the note goes with the
// next complete one. Another managed server empties the table.
//
// The page reads the manager's snapshot itself, shared with the other pages, never a
// copy. Its records join the rows in slices short enough that the window keeps
// answering (a server's 100,000 clients take several), each slice's new rows in one
// insertion into the table; a later snapshot replaces one still being merged.
// GUI thread only.
#pragma once

#include "Gui/Controls/TableViewControlCallback.h"
#include "Gui/Windows/Composite/PropertySheetPageForModelessWindow.h"
#include "Gui/Windows/TimerCallback.h"
#include "Projects/ControlPanel/QVClientOperations.h"
#include "Projects/ControlPanel/QVClientsTableModel.h"
#include "Projects/ControlPanel/QVRequestRunner.h"
#include "Projects/ControlPanel/QVServerState.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Utils/Error.h"
#include "Utils/TOwnedPtr.h"

#include <memory>
#include <string>
#include <vector>

class GuiTimer;
class QObject;
class QVControlPanelApp;
class QVPanelMemoryBudget;
class QVServerStatus;
class TableViewControl;

class QVClientsPropertySheetPage : public PropertySheetPageForModelessWindow,
                                   public TableViewControlCallback,
                                   public QVServerStateChangedCallback,
                                   public TimerCallback
{
public:
    enum : int
    {
        IDC_CLIENTS_TABLE = 1059,
        IDC_SEND_MESSAGE_BUTTON = 1061,
        IDC_CLOSE_CLIENTS_BUTTON = 1062,
        IDC_REFRESH_CLIENTS_BUTTON = 1065,
        IDC_CLIENTS_NOTE_STATIC = 1066,
    };
    // Column ids of the table; the machine id is answered but shown by no column.
    enum : int
    {
        COLUMN_ADDRESS = 2000,
        COLUMN_CLIENT_ID = 2001,
        COLUMN_MACHINE_ID = 2002,
        COLUMN_MACHINE_NAME = 2003,
        COLUMN_USER_NAME = 2004,
        COLUMN_TIME_CONNECTED = 2005,
        COLUMN_LAST_POLLED = 2006,
    };
    // How often the visible page refreshes.
    static constexpr int kTimerMilliseconds = 10000;
    // Refreshes that change more rows than a screen shows repaint the table once.
    static constexpr size_t kRowsRepaintedOneByOne = 100;
    // After a close request, the wait for a fresh snapshot that shows its effect: the
    // one reply time of every request.
    static constexpr int kAfterCloseRefreshSeconds = QVManagement::kReplySeconds;
    // A snapshot's records join the rows for at most this long at a time, then the
    // window gets its turn (the next slice waits at least kSliceBreakMs): far below
    // what a user feels as a freeze, also on a busy machine.
    static constexpr int kSliceMs = 25;
    static constexpr int kSliceBreakMs = 1;
    // Records merged between two looks at the clock: at least this many per slice.
    static constexpr size_t kRecordsPerClockLook = 256;

    // The application (null: a page that never refreshes) and the sheet are not owned
    // and outlive the page.
    QVClientsPropertySheetPage(QVControlPanelApp* application, int formId, TabsPropertySheetWindow* sheet,
                               const Kel::String& title);
    // Removes the timer's callback first, so no tick reaches a page being destroyed.
    ~QVClientsPropertySheetPage() override;

    // Brings the rows up to date with the manager's snapshot; nothing until the page is
    // initialised and the server answers.
    void Refresh();
    // The same with a given snapshot (not null) and the result of its read. One that no
    // server answered changes nothing: the rows stay as they were. One the server
    // answered short of its count lists the records that came, and the note says so
    // with the result's reason. The first slice of records joins the rows at once; the
    // others follow as the event loop runs (IsFilling).
    void RefreshFrom(std::shared_ptr<const QVServerStatus> status, const Error& result = kNoError);
    // The same with a copy of the status.
    void RefreshFrom(const QVServerStatus& status, const Error& result = kNoError);
    // Records of the last snapshot still wait for their turn to join the rows.
    bool IsFilling() const { return m_Filling != nullptr; }
    // Another slice than kSliceMs (for tests of a fill in slices: with 0 each slice
    // merges kRecordsPerClockLook records).
    void SetSliceMs(int ms) { m_SliceMs = ms; }
    // Sends a message, asked for in the Send Message dialog, to the selected clients;
    // a failed send is shown later in an alert.
    void SendMessageToSelected();
    // Takes the selected rows out and asks the server to close their clients, then
    // shows what the server has left.
    void CloseSelectedClients();
    // Send Message or Close Selected Clients waits for the server.
    bool IsWaiting() const { return m_Runner.IsBusy(); }

    const QVClientsTableModel& GetModel() const { return m_Model; }
    // Where the page counts its clients once a snapshot is merged or rows go; not
    // owned, outlives the page; null for none.
    void SetMemoryBudget(QVPanelMemoryBudget* budget) { m_Budget = budget; }
    // Null before OnInitPage.
    TableViewControl* GetTable() const { return m_Table.Get(); }

    void OnInitPage(GuiWindow* sheetWindow) override;
    bool OnCommandId(int id) override;
    void OnPageShown() override;
    void OnBeforePageChange(int newIndex) override;
    void OnServerStateChanged(bool running) override;
    // The rows belong to the server before: they go, a request under way is dropped
    // unsaid, and the new server's clients are read.
    void OnManagedServerChanged() override;
    void Reserved3() override;
    bool GetItemData(TableViewControl* table, int columnId, int rowId, TableViewControlItemData& data) override;
    void OnSelectionChanged(TableViewControl* table) override;
    // By the values behind the cells: addresses as numbers then ports, ids as numbers,
    // times as durations, names as their shown texts without case.
    int CompareRows(TableViewControl* table, int columnId, int a, int b) override;
    void OnTimer(GuiTimer* timer) override;

    // "2 minutes and 5 seconds ago" for the row, from the manager's current snapshot;
    // empty without an application or manager.
    Kel::String GetLastPolledText(const QVClientsTableRow& row) const;

private:
    // A failed request of the button told (no answer told as such, and the server read
    // again); true for success.
    bool ReportRequest(int id, const Error& result);
    void UpdateButtons();
    // Decimal client ids of the selected rows that the model holds, in the order the
    // table answers the selection, with their row ids.
    void GetSelectedClients(std::vector<int>& rowIds, std::vector<std::string>& selectors);
    // Takes the rows out of the table, and counts the clients left.
    void RemoveTableRows(const std::vector<int>& rowIds);
    void CountClients();
    // The note under the table: the request that waits, then a short snapshot's count.
    void UpdateNote();
    // Says under the rows that the read failed (with its reason) and they are those last read.
    void NoteFailedRead(const Error& result);
    // A request of the button (its id) off the GUI thread; done runs on this thread.
    void RunRequest(int id, QVRequestRunner::Work work, QVRequestRunner::Done done);
    // Merges the next slice of the snapshot being filled; schedules the one after, or
    // ends the merge (rows of clients it no longer lists go).
    void FillSlice();
    // The merge under way is dropped: its rows stay as they are.
    void StopFilling();

    QVControlPanelApp* m_Application;
    TOwnedPtr<TableViewControl> m_Table;
    QVClientsTableModel m_Model;
    bool m_Running;
    bool m_Initialised;
    GuiTimer* m_Timer;
    bool m_Shown;
    // The id of the next new row; only grows, so row ids are never reused.
    int m_NextRowId;
    QVRequestRunner m_Runner;
    // The button whose request waits; 0 for none.
    int m_WaitingFor = 0;
    // "N of M clients listed" and why, while the last snapshot came short; else empty.
    // The note under the table: a snapshot short of its count, or a read that failed
    // over the rows of the last one.
    Kel::String m_ShortNote;
    QVNewerStatus m_NewerStatus;
    // The snapshot whose records are being merged, and the next record; null for none.
    std::shared_ptr<const QVServerStatus> m_Filling;
    size_t m_FillNext = 0;
    int m_SliceMs = kSliceMs;
    // Context of the slices queued on the GUI thread: they go with it.
    std::unique_ptr<QObject> m_Queue;
    QVPanelMemoryBudget* m_Budget = nullptr;
};
