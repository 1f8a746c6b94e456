// QVLogPropertySheetPage: the "Log" tab (form 2006). It shows the managed server's log
// as a table, one row per line that says something (a client's message, a mark, a line
// of the server's status block, a comment), and downloads only the lines after those it
// has. Mark, Status and Comment write into the server's log and refresh two seconds
// later; Clear empties it; Save As writes the text downloaded so far. While the page is
// the visible tab and the server runs, it refreshes every 10 s.
//
// A server whose uptime went down since the last refresh was restarted or reloaded with
// a new log, and another managed server has a log of its own: the page starts over as
// its Clear does, without asking the server. After a
// failed download the next refresh asks for the whole log again and replaces the rows
// only if that succeeds, so a log another manager cleared is read afresh instead of
// waiting out each refresh for lines that no longer exist. GUI thread only.
#pragma once

#include "Gui/Controls/TableViewControlCallback.h"
#include "Gui/Windows/Composite/PropertySheetPageForModelessWindow.h"
#include "Gui/Windows/TimerCallback.h"
#include "Projects/ControlPanel/QVLogTableItems.h"
#include "Projects/ControlPanel/QVServerState.h"
#include "Utils/KelString.h"
#include "Utils/TOwnedPtr.h"
#include "Utils/TimeFormatter.h"

#include <string>
#include <vector>

class GuiTimer;
class OneShotTimer;
class QVControlPanelApp;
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
    };
    // How often the visible page refreshes.
    static constexpr int kRefreshPeriodMs = 10000;
    // The one-shot timer's tick, and the delay after an insert: time for the server to
    // write the lines before they are read.
    static constexpr int kOneShotTickMs = 2000;
    static constexpr int kInsertRefreshDelayMs = 2000;

    // The application and the sheet are not owned and outlive the page.
    QVLogPropertySheetPage(QVControlPanelApp* application, int formId, TabsPropertySheetWindow* sheet,
                           const Kel::String& title);
    ~QVLogPropertySheetPage() override;

    void OnInitPage(GuiWindow* sheetWindow) override;
    bool OnCommandId(int id) override;
    void OnPageShown() override;
    void OnBeforePageChange(int newIndex) override;

    void OnServerStateChanged(bool running) override;
    bool GetItemData(TableViewControl* table, int columnId, int rowId, TableViewControlItemData& data) override;
    void OnSelectionChanged(TableViewControl* table) override;
    void OnTimer(GuiTimer* timer) override;

    // Downloads the lines after those the page has and adds their rows. Nothing unless
    // the server runs and the manager has a client.
    void Refresh();

private:
    void InsertMark();
    void InsertStatus();
    void InsertComment();
    void Clear();
    void SaveAs();
    // The rows, the text and the counters as after Clear, without asking the server.
    void StartOver();
    // The server start from the manager's snapshot; another managed server or a lower
    // uptime than at the last refresh starts the page over first.
    void FollowServerUptime();
    void UpdateButtons();
    QuorvisManagerClient* GetClient() const;
    // The sheet's window, else the page: parent of the dialogs.
    GuiWindow* DialogParent();

    QVControlPanelApp* m_Application;
    TOwnedPtr<TableViewControl> m_Table;
    LogTableItemList m_Items;
    bool m_Running;
    bool m_Initialised;
    bool m_Shown;
    // Every chunk downloaded since construction or the last Clear, as received.
    Kel::String m_LogText;
    // The lines of the last chunk.
    std::vector<Kel::String> m_Lines;
    // The first server line to ask for (from 1).
    int m_NextLine;
    // Row id (and item id) of the next row.
    int m_NextRowId;
    // The next refresh asks from line 1 and replaces the rows when it succeeds.
    bool m_Reread;
    GuiTimer* m_Timer;
    TOwnedPtr<OneShotTimer> m_OneShotTimer;
    // Seconds since 1970 when the server started; 0 until known.
    TimeValue m_ServerStart;
    // The server's uptime when last read; -1 before.
    int m_LastUptime;
    // "host:port" of the server whose log the rows show; empty before the first.
    std::string m_LastServer;
};
