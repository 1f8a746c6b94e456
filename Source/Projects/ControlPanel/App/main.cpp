// The control panel program. It takes no arguments: Qt reads its platform from the
// environment (QT_QPA_PLATFORM), and a second start hands over to the first. Without a
// display to show on it says so and exits 1, before Qt would abort; so does a display
// named but not to be had (a stale DISPLAY, as over ssh).
#include "Gui/Controls/GuiControlsModule.h"
#include "Platform/StandardError.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Utils/CErrLogger.h"
#include "Utils/CompositeLogger.h"
#include "Utils/DebugStreamLogger.h"
#include "Utils/DiagnosticSwitches.h"
#include "Utils/DiagnosticsSettings.h"

#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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

// While the application object is made, Qt's messages are held: a platform that cannot
// start (a display that cannot be opened) warns and then ends in a fatal message and an
// abort. The fatal one becomes the sentence above, with Qt's words about the platform
// as the reason, and exit 1; once the application stands, the held messages go on to
// the handler before.
class PlatformStartGuard
{
public:
    PlatformStartGuard() { s_Previous = qInstallMessageHandler(&PlatformStartGuard::Hold); }
    ~PlatformStartGuard()
    {
        qInstallMessageHandler(s_Previous);
        for (const Held& held : s_Held)
        {
            const QMessageLogContext context(nullptr, 0, nullptr, held.category.c_str());
            if (s_Previous)
                s_Previous(held.type, context, held.message);
            else
                Platform::WriteStandardError(held.message.toStdString() + "\n");
        }
        s_Held.clear();
    }
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

private:
    struct Held
    {
        QtMsgType type;
        std::string category;
        QString message;
    };
    // The category of Qt's platform messages, and that of its plugin loader, whose
    // "could not load" only repeats that the platform failed.
    static constexpr char kPlatformCategory[] = "qt.qpa";
    static constexpr char kPluginCategory[] = "qt.qpa.plugin";

    static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        const std::string category = context.category ? context.category : "";
        if (type != QtFatalMsg)
        {
            s_Held.push_back(Held{type, category, message});
            return;
        }
        // The abort that would follow is no way to end: nothing of the panel runs yet.
        std::string text = kNoDisplay;
        for (const Held& held : s_Held)
            if (held.category.rfind(kPlatformCategory, 0) == 0 && held.category != kPluginCategory)
                text += held.message.toStdString() + "\n";
        Platform::WriteStandardError(text);
        std::_Exit(kExitNoDisplay);
    }

    static QtMessageHandler s_Previous;
    static std::vector<Held> s_Held;
};
QtMessageHandler PlatformStartGuard::s_Previous = nullptr;
std::vector<PlatformStartGuard::Held> PlatformStartGuard::s_Held;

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
        std::unique_ptr<PlatformStartGuard> guard(new PlatformStartGuard);
        QVControlPanelApp application;
        guard.reset();
        application.Run();
    }
    // Whatever the event loop ended with: a finished panel is a success.
    return 0;
}
