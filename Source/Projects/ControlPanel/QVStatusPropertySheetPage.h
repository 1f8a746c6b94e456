// QVStatusPropertySheetPage: the "Status" tab (form 2002). It shows the managed server's
// address (with the name its address looks up to, once per address, beside the GUI
// thread: the name shows when it comes), the inactive
// service controls, and the server's state in one sentence with Start and Stop; it
// finds servers on the subnet, sets the server by hand and opens the teacher-password
// dialog. Every 5 s it reads the manager's snapshot again and turns it into running
// and stopped edges for the other pages. While Find runs the page is busy: the
// "looking for servers" label shows and the other controls are greyed.
//
// Start and Stop run off the GUI thread (QVRequestRunner): while one waits, the state
// sentence says so and both buttons are greyed; its failure comes later in an alert
// that names it, with the reason, and on standard error. The status it reads after
// its request is shown until the monitor's next snapshot. A snapshot the panel refused
// (a reply short of its count) shows the count as unknown, with the reason. GUI
// thread only.
#pragma once

#include "Gui/Windows/Composite/PropertySheetPageForModelessWindow.h"
#include "Gui/Windows/TimerCallback.h"
#include "Projects/ControlPanel/QVClientOperations.h"
#include "Projects/ControlPanel/QVNameLookUp.h"
#include "Projects/ControlPanel/QVRequestRunner.h"
#include "Projects/ControlPanel/QVServerState.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Utils/KelString.h"

class GuiTimer;
class QVControlPanelApp;
class QVServerState;

class QVStatusPropertySheetPage : public PropertySheetPageForModelessWindow,
                                  public TimerCallback,
                                  public QVServerStateChangedCallback
{
public:
    enum : int
    {
        IDC_QUORVIS_STATIC = 1011,
        IDC_QUORVIS_EDIT = 1012,
        IDC_SET_BUTTON = 1013,
        IDC_FIND_BUTTON = 1014,
        IDC_SERVER_STATUS_STATIC = 1017,
        IDC_START_SERVER_BUTTON = 1018,
        IDC_STOP_SERVER_BUTTON = 1019,
        IDC_INSTALL_SERVICE_BUTTON = 1021,
        IDC_UNINSTALL_SERVICE_BUTTON = 1022,
        IDC_SERVICE_INFO_STATIC_2 = 1068,
        IDC_START_SERVICE_BUTTON = 1070,
        IDC_STOP_SERVICE_BUTTON = 1076,
        IDC_FINDING_SERVERS_STATIC = 1084,
        IDC_SET_DEFAULT_PASSWORD_BUTTON = 1091,
    };
    // How often the page reads the snapshot again.
    static constexpr int kTimerMilliseconds = 5000;
    // The lines the state always has room for: its sentence and a reason.
    static constexpr int kStateLines = 2;
    // The read that confirms Start or Stop waits the one reply time of every request.
    static constexpr int kRefreshSeconds = QVManagement::kReplySeconds;

    // Application, sheet and server state are not owned; the state hears the edges.
    QVStatusPropertySheetPage(QVControlPanelApp* application, int formId, TabsPropertySheetWindow* sheet,
                              const Kel::String& title, QVServerState* serverState);
    ~QVStatusPropertySheetPage() override;

    // The 5 s timer, made once. The main window starts it, after an UpdateAll, once the
    // sheet shows its pages.
    void StartTimer();
    // Address, service and status groups, in that order. A snapshot of another protocol
    // version shows no state: an empty sentence, Start and Stop greyed.
    void UpdateAll();
    bool IsBusy() const { return m_Busy; }
    // Start or Stop waits for the server.
    bool IsWaiting() const { return m_Runner.IsBusy(); }

    // Nothing: the start-up check is the application's (QVControlPanelApp).
    void OnInitPage(GuiWindow* sheetWindow) override;
    void OnPageShown() override;
    bool OnCommandId(int id) override;
    void OnTimer(GuiTimer* timer) override;
    // Start or Stop under way was meant for the server before: dropped unsaid.
    void OnManagedServerChanged() override;

private:
    // Start or Stop (the button's id) off the GUI thread.
    void RunStartOrStop(int id);
    void UpdateAddressGroup();
    void UpdateServiceGroup();
    void UpdateStatusGroup();
    void Find();
    // The sheet's window, else the page: parent of the dialogs.
    GuiWindow* DialogParent();

    QVControlPanelApp* m_Application;
    QVServerState* m_ServerState;
    bool m_Busy;
    GuiTimer* m_Timer;
    // The address whose name was looked up last, and that name.
    Kel::String m_LookedUpAddress;
    Kel::String m_LookedUpName;
    QVNameLookUp m_NameLookUp;
    QVRequestRunner m_Runner;
    // The button whose request waits; 0 for none.
    int m_WaitingFor = 0;
    QVNewerStatus m_NewerStatus;
};
