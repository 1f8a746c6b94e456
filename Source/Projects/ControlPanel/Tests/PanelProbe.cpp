// The control panel as the first of two starts, for the hand-over test: it runs the
// panel's application object as the program does, and once the main window shows it
// opens a test client over it, gives that the focus and minimises the main window, as
// a user who went on with other work would. Each change of the main window's state is
// written as a line to the file QV_PROBE_LOG names:
//   "main minimised=0|1 active=0|1"
// It runs until killed.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVControlPanelTestClient.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QuorvisManager.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// How often the main window's state is looked at.
const int kLookMs = 20;

class Probe
{
public:
    explicit Probe(QVControlPanelApp& panel) : m_Panel(panel), m_Log(std::getenv("QV_PROBE_LOG")) {}

    // On the GUI thread, from the panel's event loop.
    void Look()
    {
        QWidget* main = GetQWidget(m_Panel.GetMainWindow());
        if (!main || QApplication::activeModalWidget())
            return;
        if (!m_Client)
        {
            // A test client over the main window takes the focus; then the main window
            // goes to the dock.
            m_Client =
                std::make_unique<QVControlPanelTestClient>(m_Panel.GetMainWindow(), m_Panel.GetManager()->GetAddress(),
                                                           0, std::string(), QVProtocol::kProtocolVersion);
            m_Client->Show();
            m_Client->GetWidget().Get()->activateWindow();
            main->showMinimized();
        }
        const std::string state = std::string("main minimised=") + (main->isMinimized() ? "1" : "0") +
                                  " active=" + (QApplication::activeWindow() == main ? "1" : "0");
        if (state == m_Written)
            return;
        m_Written = state;
        if (FILE* file = std::fopen(m_Log.c_str(), "a"))
        {
            std::fprintf(file, "%s\n", state.c_str());
            std::fclose(file);
        }
    }

private:
    QVControlPanelApp& m_Panel;
    std::string m_Log;
    std::string m_Written;
    std::unique_ptr<QVControlPanelTestClient> m_Client;
};

} // namespace

int main(int, char**)
{
    RegisterGuiControls();
    QVControlPanelApp panel;
    Probe probe(panel);
    QTimer looks;
    QObject::connect(&looks, &QTimer::timeout, [&probe] { probe.Look(); });
    looks.start(kLookMs);
    return panel.Run();
}
