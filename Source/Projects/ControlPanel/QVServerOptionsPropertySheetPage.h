// QVServerOptionsPropertySheetPage: the "Server Options" tab (form 2003). It shows and
// changes the managed server's log verbosity and client time-out (sliders, sent when
// the handle is released), its port (NewPortDialog; the change closes every client and
// restarts the server) and whether reconnecting clients keep their id (check box). It
// also opens simulated clients (QVControlPanelTestClient) that it owns, and the about
// dialog. The page keeps no copy of the server's settings. GUI thread only.
#pragma once

#include "Gui/Controls/SliderCallback.h"
#include "Gui/Windows/Composite/PropertySheetPageForModelessWindow.h"
#include "Projects/ControlPanel/QVServerState.h"
#include "Utils/TOwnedPtr.h"

#include <vector>

class GuiSlider;
class GuiSpinBox;
class QVControlPanelApp;
class QVControlPanelTestClient;
class TabsPropertySheetWindow;

class QVServerOptionsPropertySheetPage : public PropertySheetPageForModelessWindow,
                                         public SliderCallback,
                                         public QVServerStateChangedCallback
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

    // application: not owned (null allowed: no server). The sheet is not owned.
    QVServerOptionsPropertySheetPage(QVControlPanelApp* application, int formId, TabsPropertySheetWindow* sheet,
                                     const Kel::String& title);
    // Closes the simulated clients quietly.
    ~QVServerOptionsPropertySheetPage() override;

    void OnInitPage(GuiWindow* sheetWindow) override;
    void OnPageActivated() override;
    bool OnCommandId(int id) override;
    void OnServerStateChanged(bool running) override;
    void OnMouseReleased(GuiSlider* slider) override;
    void OnValueChanged(GuiSlider* slider) override;

    // The server's port as last read or set; -1 after a failed read.
    int GetPort() const { return m_Port; }
    int GetTestClientCount() const { return static_cast<int>(m_TestClients.size()); }

private:
    void RefreshFromServer();
    void UpdateControls();
    void UpdateTimeoutReadout();
    bool SendVerbosity(int verbosity);
    bool SendTimeout(int seconds);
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
};
