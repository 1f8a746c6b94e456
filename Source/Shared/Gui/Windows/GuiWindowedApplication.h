// GuiWindowedApplication: the application object of a desktop program, the last link
// of GuiApplication <- GuiDrawingApplication <- GuiWindowedApplication. A program
// derives from it, supplies OnInit and OnExit, makes one in main and calls Run.
//
// It owns what the whole GUI shares: the message poster, the pop-up menu styler (from
// the factory the controls layer registers), the stack of modal dialogs, and (for a
// single-instance program) the ApplicationQObject that receives a second start's
// command line, drives idle time and filters application events. Run hands the command
// line to an instance already running, or sets Qt up and runs the event loop between
// OnInit and OnExit, reporting any exception that escapes.
#pragma once

#include "Gui/Drawing/GuiDrawingApplication.h"
#include "Utils/AnsiString.h"
#include "Utils/TOwnedPtr.h"

#include <vector>

class ApplicationModalDialogStack;
class GuiWindow;
class GuiWindowedApplicationImp;
class IPopupMenuStyler;
class MessagePoster;
class QAccessibleInterface;
class QObject;
class QString;

class GuiWindowedApplication : public GuiDrawingApplication
{
public:
    // How a second start hands its command line over: attempts start while at most
    // windowMs have passed since the first; each waits up to sendTimeoutMs for the
    // acknowledgement, and a failed one is followed by a pause of retryWaitMs.
    struct HandOffTimes
    {
        int windowMs;
        int retryWaitMs;
        int sendTimeoutMs;
    };
    static constexpr HandOffTimes kDefaultHandOffTimes{29999, 5000, 30000};
    // Process-wide; tests shorten them.
    static void SetHandOffTimes(const HandOffTimes& times);
    static HandOffTimes GetHandOffTimes();

    // What Run returns when it ended before the event loop on a failure: a style sheet
    // that cannot be read, OnInit answering false, or an exception.
    static constexpr int kRunFailedExitCode = 1;

    // Also registers the "GuiWindowing" module, once per process.
    GuiWindowedApplication(const GuiApplicationInfo& info, int argc, char** argv);
    ~GuiWindowedApplication() override;

    // The application object when it is a GuiWindowedApplication, else null.
    static GuiWindowedApplication* GetInstance();

    // False ends Run before the event loop, without OnExit.
    virtual bool OnInit() = 0;
    // After the event loop, with the code it ended with.
    virtual void OnExit(int exitCode) = 0;
    // About once a second while idle, with the number of idle calls since the last
    // activity (0 first); false stops the calls until the next activity.
    virtual bool OnIdle(int idleCalls);
    // A second start's message, one code point per element: "commandline:" and its
    // arguments go to HandleCommandLine; anything else is ignored.
    virtual void OnRemoteCommandLine(const std::vector<wchar_t>& message);
    virtual void HandleCommandLine(const Kel::StringList& arguments);
    virtual int Reserved29() { return 0; }
    virtual void ExitApplication();
    // Whether a quit request may end the program.
    virtual bool CanQuit() { return true; }
    virtual void OnApplicationActivated() {}
    virtual void OnApplicationDeactivated() {}
    virtual int Reserved34() { return 0; }
    // Null when no factory was registered.
    virtual IPopupMenuStyler* GetPopupMenuStyler();
    virtual void Reserved36() {}

    // Once, from main: 0 after handing the command line to a running instance, the
    // event loop's code after a run, kRunFailedExitCode after a failure.
    int Run();

    // Sends the posted events, then processes pending ones: everything pending when
    // maxMilliseconds is 0 or less, else for at most that long.
    static void ProcessEvents(int maxMilliseconds);
    // Asks the event loop to quit (nothing without a Qt application).
    void Quit();

    MessagePoster* GetMessagePoster() const { return m_MessagePoster.Get(); }
    ApplicationModalDialogStack* GetModalDialogStack() const { return m_ModalDialogStack.Get(); }
    GuiWindow* GetMainWindow() const { return m_MainWindow; }
    // Not owned.
    void SetMainWindow(GuiWindow* window) { m_MainWindow = window; }
    void OnMainWindowCreated(GuiWindow*) {}
    void OnMainWindowClosing(GuiWindow*) {}

    // Whether a screen reader asked for an accessibility interface (or the diagnostic
    // option "DiagnoseAccessibility" is on).
    bool IsAccessibilityActive() const { return m_AccessibilityActive; }

    // Installs the catalogue of every registered module in the order of registering,
    // stopping at the first that fails, then Qt's own ("qt"). True when all loaded.
    bool LoadTranslations(const AnsiString& language);

    // The accessibility factory Run installs: a CustomQAccessibleWidget for a widget
    // whose "KelAccessible" property holds a non-null untyped pointer, else null (a
    // number or a text there never becomes a pointer).
    static QAccessibleInterface* CreateAccessibleInterface(const QString& key, QObject* object);

private:
    // False when the command line went to a running instance.
    bool ForwardToRunningInstance();
    bool SetUpQtApplication();

    TOwnedPtr<GuiWindowedApplicationImp> m_Imp;
    TOwnedPtr<MessagePoster> m_MessagePoster;
    TOwnedPtr<IPopupMenuStyler> m_PopupMenuStyler;
    bool m_AccessibilityActive;
    TOwnedPtr<ApplicationModalDialogStack> m_ModalDialogStack;
    GuiWindow* m_MainWindow;
};

// The named option of the process's diagnostic settings.
bool IsDiagnosticOptionSet(const Kel::String& name);
