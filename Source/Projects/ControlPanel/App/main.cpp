// The control panel program. It takes no arguments: Qt reads its platform from the
// environment (QT_QPA_PLATFORM), and a second start hands over to the first. Without a
// display to show on it says so and exits 1, before Qt would abort.
#include "Gui/Controls/GuiControlsModule.h"
#include "Platform/StandardError.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Utils/CErrLogger.h"
#include "Utils/CompositeLogger.h"
#include "Utils/DebugStreamLogger.h"
#include "Utils/DiagnosticSwitches.h"
#include "Utils/DiagnosticsSettings.h"

#include <cstdlib>

namespace {

// The modules are there before main too; the application's constructor installs them
// again (at no cost) in case the linker dropped this.
const bool kModulesInstalled = (InstallControlPanelModules(), true);

// Exit code of a start that cannot show a window.
const int kExitNoDisplay = 1;
// Where Qt can show windows: an X display, a Wayland display, or a platform named
// outright (offscreen, vnc ...).
const char* const kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
const char kNoDisplay[] = "The control panel needs a display: set DISPLAY or WAYLAND_DISPLAY, or name a Qt "
                          "platform in QT_QPA_PLATFORM (for example QT_QPA_PLATFORM=offscreen).\n";

bool HasDisplay()
{
    for (const char* name : kDisplayVariables)
    {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return true;
    }
    return false;
}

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
    if (!HasDisplay())
    {
        Platform::WriteStandardError(kNoDisplay);
        return kExitNoDisplay;
    }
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
