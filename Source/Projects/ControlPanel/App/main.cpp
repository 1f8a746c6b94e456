// The control panel program. It takes no arguments: Qt reads its platform from the
// environment (QT_QPA_PLATFORM), and a second start hands over to the first.
#include "Gui/Controls/GuiControlsModule.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Utils/CErrLogger.h"
#include "Utils/CompositeLogger.h"
#include "Utils/DebugStreamLogger.h"
#include "Utils/DiagnosticSwitches.h"
#include "Utils/DiagnosticsSettings.h"

namespace {

// The modules are there before main too; the application's constructor installs them
// again (at no cost) in case the linker dropped this.
const bool kModulesInstalled = (InstallControlPanelModules(), true);

void SetUpLogger()
{
    auto* logger = new CompositeLogger();
    logger->AddLogger(new DebugStreamLogger());
    logger->AddLogger(new CErrLogger());
    InstallLogger(LoggerSlot::GENERAL, logger);
    LoadDiagnosticsSettings();
}

} // namespace

int main(int, char**)
{
    (void)kModulesInstalled;
    SetUpLogger();
    // The pop-up styler's factory must exist before the application object is made.
    RegisterGuiControls();
    {
        QVControlPanelApp application;
        application.Run();
    }
    // Whatever the event loop ended with: a finished panel is a success.
    return 0;
}
