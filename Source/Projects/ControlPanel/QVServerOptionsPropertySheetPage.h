// QVServerOptionsPropertySheetPage: the "Server Options" tab (form 2003). It shows and
// changes the managed server's log verbosity and client time-out (sliders, sent when
// the handle is released, or when keys, the wheel or a click on the groove moved them
// and then rested for kSendPauseMs), its port (NewPortDialog; the server takes the new
// port first, and only then are the clients closed and the server restarted there) and
// whether reconnecting clients keep their id (check box). A change the server refuses
// or never hears is shown with its reason, and the control goes back to the server's
// value: the page keeps the values the server last confirmed, nothing else. It also
// opens simulated clients (QVControlPanelTestClient) that it owns, and the about
// dialog. GUI thread only.
#pragma once

#include "Gui/Controls/SliderCallback.h"
#include "Gui/Windows/Composite/PropertySheetPageForModelessWindow.h"
#include "Gui/Windows/TimerCallback.h"
#include "Projects/ControlPanel/QVServerState.h"
#include "Utils/TOwnedPtr.h"

#include <vector>

class Error;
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
    };
    // A slider moved without its handle being held is sent once it rests this long: a
    // run of key presses is one change.
    static constexpr int kSendPauseMs = 500;

    // application: not owned (null allowed: no server). The sheet is not owned.
    QVServerOptionsPropertySheetPage(QVControlPanelApp* application, int formId, TabsPropertySheetWindow* sheet,
                                     const Kel::String& title);
    // Closes the simulated clients quietly.
    ~QVServerOptionsPropertySheetPage() override;

    void OnInitPage(GuiWindow* sheetWindow) override;
    void OnPageActivated() override;
    bool OnCommandId(int id) override;
    void OnServerStateChanged(bool running) override;
    void OnMousePressed(GuiSlider* slider) override;
    void OnMouseReleased(GuiSlider* slider) override;
    void OnValueChanged(GuiSlider* slider) override;
    // The pause after a move without the handle held: the moved sliders are sent.
    void OnTimer(GuiTimer* timer) override;

    // The server's port as last read or set; -1 after a failed read.
    int GetPort() const { return m_Port; }
    int GetTestClientCount() const { return static_cast<int>(m_TestClients.size()); }

private:
    void RefreshFromServer();
    void UpdateControls();
    void UpdateTimeoutReadout();
    // Sends the slider's position; a failure is shown and the slider goes back to the
    // server's value.
    void SendSlider(GuiSlider* slider);
    Error SendVerbosity(int verbosity);
    Error SendTimeout(int seconds);
    void SendIdentifyReconnectingClients();
    // Restarts the pause after which the slider is sent.
    void ScheduleSend(GuiSlider* slider);
    void StopSendTimer();
    void ChangePort();
    bool ReconnectToPort(int port);
    void RunTest();
    void CloseAllTestClients(bool quiet);
    void OnTestClientClosed(int number);

    int m_Port;
    QVControlPanelApp* m_Application;
    TOwnedPtr<GuiSlider> m_VerbositySlider;
    TOwnedPtr<GuiSlider> m_TimeoutSlider;
    TOwnedPtr<GuiSpinBox> m_ClientCount;
    std::vector<QVControlPanelTestClient*> m_TestClients;
    bool m_Connected;
    bool m_Initialised;
    // What the server last confirmed (read or accepted), where a refused change goes back to.
    int m_ServerVerbosity;
    int m_ServerTimeout;
    // The slider whose handle is held; null when none.
    GuiSlider* m_HeldSlider;
    // Moved without the handle and not sent yet.
    bool m_VerbosityPending;
    bool m_TimeoutPending;
    // Owned; runs only while a move waits for its pause.
    GuiTimer* m_SendTimer;
};
