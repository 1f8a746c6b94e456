// QVServerOptionsPropertySheetPage: the "Server Options" tab (form 2003). It shows and
// changes the managed server's log verbosity and client time-out (sliders, sent when
// the handle is released, or when keys, the wheel or a click on the groove moved them
// and then rested for kSendPauseMs), its port (NewPortDialog; the server takes the new
// port first, and only then are the clients closed and the server restarted there) and
// whether reconnecting clients keep their id (check box). It also opens simulated
// clients (QVControlPanelTestClient) that it owns, and the about dialog. The simulated
// clients show at once and wait for the server beside the GUI thread.
//
// The page shows the server as it is now and never writes what it did not read. Every
// management request runs on its QVRequestRunner, never on the GUI thread; a line on
// the page says while it reads or sends. It reads the options when it is shown, on the
// running edge and whenever the panel manages another server (the requests for the old
// one are dropped). A value it could not read (no answer, refused, empty, of the wrong
// type or out of range) is shown as unknown with its reason on that line, no slider
// position and the check box partly checked, and its control stays greyed until a read
// succeeds. Before each change it reads the value again: when another manager changed
// it since, the page shows the new value and asks before it replaces it. A change the
// server refuses or never hears is shown with its reason (alert and standard error),
// and the control goes back to what the server holds. GUI thread only.
#pragma once

#include "Gui/Controls/SliderCallback.h"
#include "Gui/Windows/Composite/PropertySheetPageForModelessWindow.h"
#include "Gui/Windows/TimerCallback.h"
#include "Projects/ControlPanel/QVNameLookUp.h"
#include "Projects/ControlPanel/QVRequestRunner.h"
#include "Projects/ControlPanel/QVServerOptionsTexts.h"
#include "Projects/ControlPanel/QVServerState.h"
#include "Utils/Error.h"
#include "Utils/TOwnedPtr.h"

#include <vector>

class GuiSlider;
class GuiSpinBox;
class GuiTimer;
class QVControlPanelApp;
class QVControlPanelTestClient;
class TabsPropertySheetWindow;

class QVServerOptionsPropertySheetPage : public PropertySheetPageForModelessWindow,
                                         public SliderCallback,
                                         public QVServerStateChangedCallback,
                                         public TimerCallback
{
public:
    enum : int
    {
        IDC_VERBOSITY_SLIDER = 1029,
        IDC_CHANGE_PORT_BUTTON = 1036,
        IDC_NUM_CLIENTS_TO_SIMULATE_EDIT = 1039,
        IDC_RUN_TEST_BUTTON = 1041,
        IDC_CLOSE_TEST_WINDOWS_BUTTON = 1042,
        IDS_TEST_HINT_2 = 1043,
        IDC_TIME_OUT_SLIDER = 1077,
        IDC_TIME_OUT_READ_OUT_STATIC = 1080,
        IDC_ABOUT = 1082,
        IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX = 1085,
        IDC_OPTIONS_STATE_STATIC = 1107,
    };
    // A slider moved without its handle being held is sent once it rests this long: a
    // run of key presses is one change.
    static constexpr int kSendPauseMs = 500;

    // application: not owned (null allowed: no server). The sheet is not owned.
    QVServerOptionsPropertySheetPage(QVControlPanelApp* application, int formId, TabsPropertySheetWindow* sheet,
                                     const Kel::String& title);
    // Ends the request under way at once (its client is aborted) and closes the
    // simulated clients quietly.
    ~QVServerOptionsPropertySheetPage() override;

    void OnInitPage(GuiWindow* sheetWindow) override;
    void OnPageActivated() override;
    bool OnCommandId(int id) override;
    // Running: the options are read. Stopped: every option is unknown; a request under
    // way ends by its deadline, and a change that fails then says so.
    void OnServerStateChanged(bool running) override;
    // Drops the requests for the server before and reads the new one's options.
    void OnManagedServerChanged() override;
    void OnMousePressed(GuiSlider* slider) override;
    void OnMouseReleased(GuiSlider* slider) override;
    void OnValueChanged(GuiSlider* slider) override;
    // The pause after a move without the handle held: the moved sliders are sent.
    void OnTimer(GuiTimer* timer) override;

    // The server's port as last read or set; -1 while it is not known.
    int GetPort() const;
    // A read, a change or the port's move is under way or queued.
    bool IsBusy() const { return m_Runner.IsBusy(); }
    int GetTestClientCount() const { return static_cast<int>(m_TestClients.size()); }

private:
    using Option = QVServerOptionsTexts::Option;
    // One option as the server last told it: its value, or why it is not known.
    struct Known
    {
        bool known = false;
        int value = 0;
        Kel::String reason;
    };
    // What a change's request found and did, for its done.
    struct SendResult
    {
        Error read;
        int now = 0;
        bool wrote = false;
        Error write;
    };

    // Queues a read of every option (nothing while one is queued); without a running
    // server every option becomes unknown instead.
    void RefreshFromServer();
    // The read's result as the page keeps it.
    void Take(Option option, const Error& read, int value);
    void SetAllUnknown(const Kel::String& reason);
    // Aborts the request under way and forgets the queued ones.
    void DropRequests();
    // The controls' positions from the values known (a held or moved slider keeps its own).
    void ShowValues();
    void ShowValue(Option option);
    void UpdateControls();
    void UpdateStateLine();
    void UpdateTimeoutReadout();
    // The control's value as the user set it.
    int ControlValue(Option option);
    void SetControlValueOf(Option option, int value);
    // Sends the slider's position (SendOption).
    void SendSlider(GuiSlider* slider);
    // Reads the option again and, when the server still holds what the page read,
    // writes the value; otherwise the page shows what it holds and asks first. One
    // change per option at a time: a move meanwhile is sent after it.
    void SendOption(Option option, int wanted);
    void OnSent(Option option, int expected, int wanted, const SendResult& result, unsigned generation);
    // Restarts the pause after which the slider is sent.
    void ScheduleSend(GuiSlider* slider);
    void StopSendTimer();
    void ChangePort();
    // The port's move: read it again, write it, and once the server took it follow it
    // there (ReconnectToPort), close its clients and have it restart.
    void MovePort(int wanted);
    void OnPortSent(int expected, int wanted, const SendResult& result, unsigned generation);
    void RestartOnNewPort();
    // Points the panel at the port (the address gains one when it has none) and
    // connects there; false without application or manager.
    bool ReconnectToPort(int port);
    void RunTest();
    // Opens the simulated clients for the server (a dotted address), one per turn of the
    // event loop, each started beside the GUI thread.
    void OpenTestClients(int count, const QVServerAddress& server);
    void CloseAllTestClients(bool quiet);
    void OnTestClientClosed(int number);

    QVControlPanelApp* m_Application;
    TOwnedPtr<GuiSlider> m_VerbositySlider;
    TOwnedPtr<GuiSlider> m_TimeoutSlider;
    TOwnedPtr<GuiSpinBox> m_ClientCount;
    std::vector<QVControlPanelTestClient*> m_TestClients;
    bool m_Connected;
    bool m_Initialised;
    // What the server last told (read or accepted), by Option.
    Known m_Values[QVServerOptionsTexts::kOptionCount];
    // Requests under way by kind: reads, a change per option, the port's move.
    int m_Reads;
    bool m_Sending[QVServerOptionsTexts::kOptionCount];
    bool m_SendAgain[QVServerOptionsTexts::kOptionCount];
    bool m_MovingPort;
    // Counts the managed servers: an answer for one before is not acted on.
    unsigned m_Generation;
    // The slider whose handle is held; null when none.
    GuiSlider* m_HeldSlider;
    // Moved without the handle and not sent yet.
    bool m_VerbosityPending;
    bool m_TimeoutPending;
    // Owned; runs only while a move waits for its pause.
    GuiTimer* m_SendTimer;
    // Run Test looks a managed host name up before it opens its clients.
    QVNameLookUp m_TestServerLookUp;
    bool m_LookingUpTestServer = false;
    // Last: destroyed first, which ends its request before the page's parts go.
    QVRequestRunner m_Runner;
};
