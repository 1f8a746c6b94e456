/*
 * Carries a desktop program from its command line to its exit code. Run first offers the command
 * line to an instance already running; if none takes it, it sets up the style sheet and
 * accessibility factory, calls PreInit and OnInit, runs the Qt event loop and ends with OnExit. On
 * the receiving side OnRemoteCommandLine undoes what MakeHandOffMessage built and passes the
 * arguments to HandleCommandLine. The hand-off times are process-wide, while the poster, styler,
 * dialog stack and ApplicationQObject belong to the application object. The menu styler's factory
 * must be registered before the constructor runs, as it is asked only there.
 */
#include "Gui/Windows/GuiWindowedApplication.h"

#include "Gui/Drawing/QtSingleApplication.h"
#include "Gui/Drawing/QtSingleInstanceChannel.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/AccessibilityProvider.h"
#include "Gui/Windows/ApplicationModalDialogStack.h"
#include "Gui/Windows/ApplicationQObject.h"
#include "Gui/Windows/CustomQAccessibleWidget.h"
#include "Gui/Windows/GuiWindowedApplicationImp.h"
#include "Gui/Windows/GuiWindowingModule.h"
#include "Gui/Windows/IPopupMenuStyler.h"
#include "Gui/Windows/MessagePoster.h"
#include "Gui/Windows/ModuleRegistry.h"
#include "Gui/Windows/QtAlertPresenter.h"
#include "Gui/Windows/Translations.h"
#include "Utils/DebugSettings.h"
#include "Utils/ErrorReporting.h"
#include "Utils/Exception.h"
#include "Utils/KelStringList.h"
#include "Utils/StandardErrorWriter.h"
#include "Utils/TimeServices.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QWidget>
#include <atomic>

static_assert(sizeof(wchar_t) == 4, "a remote command line is passed as 32-bit characters");

namespace {

// Shared by MakeHandOffMessage and OnRemoteCommandLine: both ends must agree on it, or the
// receiver drops the message.
const wchar_t kCommandLinePrefix[] = L"commandline:";
const wchar_t kUnhandledError[] = L"Unhandled error";
const char kQtCatalogue[] = "qt";
const char kAccessibilityOption[] = "DiagnoseAccessibility";

std::atomic<int> g_HandOffWindowMs{GuiWindowedApplication::kDefaultHandOffTimes.windowMs};
std::atomic<int> g_HandOffRetryWaitMs{GuiWindowedApplication::kDefaultHandOffTimes.retryWaitMs};
std::atomic<int> g_HandOffSendTimeoutMs{GuiWindowedApplication::kDefaultHandOffTimes.sendTimeoutMs};

// "commandline:" and the arguments after the program, blank-separated; an argument that
// holds a blank goes in double quotes.
QString MakeHandOffMessage(const QStringList& arguments)
{
    // The arguments "app", "a.txt" and "my file" give commandline:a.txt "my file". Without
    // arguments the prefix goes alone, so the running instance still hears of the second start.
    QString message = QString::fromWCharArray(kCommandLinePrefix);
    // Index 0 is the program itself and is left out.
    for (int i = 1; i < arguments.size(); ++i)
    {
        if (i > 1)
            message += QLatin1Char(' ');
        const QString& argument = arguments.at(i);
        message += argument.contains(QLatin1Char(' ')) ? QLatin1Char('"') + argument + QLatin1Char('"') : argument;
    }
    return message;
}

} // namespace

void GuiWindowedApplication::SetHandOffTimes(const HandOffTimes& times)
{
    // ForwardToRunningInstance reads the times once, before its first attempt, so a change counts
    // only when made before Run.
    g_HandOffWindowMs = times.windowMs;
    g_HandOffRetryWaitMs = times.retryWaitMs;
    g_HandOffSendTimeoutMs = times.sendTimeoutMs;
}

GuiWindowedApplication::HandOffTimes GuiWindowedApplication::GetHandOffTimes()
{
    return HandOffTimes{g_HandOffWindowMs, g_HandOffRetryWaitMs, g_HandOffSendTimeoutMs};
}

GuiWindowedApplication::GuiWindowedApplication(const GuiApplicationInfo& info, int argc, char** argv) :
    GuiDrawingApplication(info, argc, argv),
    m_Imp(new GuiWindowedApplicationImp()),
    m_MessagePoster(new MessagePoster()),
    m_PopupMenuStyler(nullptr),
    m_AccessibilityActive(false),
    m_ModalDialogStack(new ApplicationModalDialogStack()),
    m_MainWindow(nullptr)
{
    // Stands in for registering at static initialisation, which a static library may drop.
    InstallGuiWindowingModule();
    // Stays null when no factory is registered, so users of GetPopupMenuStyler must allow for
    // null.
    m_PopupMenuStyler.Reset(CreatePopupMenuStyler());
    if (IsDiagnosticOptionSet(Kel::String(kAccessibilityOption, -1)))
        m_AccessibilityActive = true;
}

GuiWindowedApplication::~GuiWindowedApplication()
{
    // The dialog stack goes first and m_Imp, which owns the ApplicationQObject, last; all of them
    // go before the base class's destructor runs.
    m_ModalDialogStack.Reset(nullptr);
    m_PopupMenuStyler.Reset(nullptr);
    m_MessagePoster.Reset(nullptr);
    m_Imp.Reset(nullptr);
}

GuiWindowedApplication* GuiWindowedApplication::GetInstance()
{
    // The cast also gives null when there is no application object at all.
    return dynamic_cast<GuiWindowedApplication*>(GuiApplication::GetInstance());
}

bool GuiWindowedApplication::OnIdle(int)
{
    return false;
}

void GuiWindowedApplication::OnRemoteCommandLine(const std::vector<wchar_t>& message)
{
    if (message.empty())
        return;
    const Kel::String text(message.data(), static_cast<ptrdiff_t>(message.size()));
    const Kel::String prefix(kCommandLinePrefix);
    if (text.SubString(0, prefix.GetLength()) != prefix)
        return;
    // For "commandline:my file.txt" the rest is "my file.txt": one argument if that file exists,
    // otherwise whatever SplitCommandLine makes of it.
    const Kel::String rest = text.SubString(prefix.GetLength());
    Kel::StringList arguments;
    // A path with blanks arrives whole even without quotes.
    if (!rest.IsEmpty() && DiskFile(rest).Exists())
        arguments.Append(rest);
    else
        SplitCommandLine(rest, arguments);
    HandleCommandLine(arguments);
}

void GuiWindowedApplication::HandleCommandLine(const Kel::StringList&)
{
}

void GuiWindowedApplication::ExitApplication()
{
    Quit();
}

IPopupMenuStyler* GuiWindowedApplication::GetPopupMenuStyler()
{
    return m_PopupMenuStyler.Get();
}

int GuiWindowedApplication::Run()
{
    try
    {
        // A start that was handed over ends here with 0: neither OnInit nor OnExit is called.
        if (!ForwardToRunningInstance())
            return 0;
        if (!SetUpQtApplication())
            return kRunFailedExitCode;
        int exitCode = 0;
        {
            // From start-up to the loop's end the foundation's alerts show the framework's
            // alert: a check that fails while the first window is built must be seen.
            QtAlertPresenter alerts;
            PreInit();
            if (!OnInit())
                return kRunFailedExitCode;
            // The alert presenter lives only in this block, so it is gone before OnExit runs and
            // before a handler below reports an exception.
            exitCode = QCoreApplication::exec();
        }
        // Still inside the try block: an exception from OnExit turns the loop's code into
        // kRunFailedExitCode.
        OnExit(exitCode);
        return exitCode;
    }
    // The framework's exception is a std::exception too, so it comes first.
    catch (const Exception& e)
    {
        ReportError(e.GetMessage());
    }
    catch (const std::exception& e)
    {
        ReportException(e);
    }
    catch (...)
    {
        ReportError(Kel::String(kUnhandledError));
    }
    return kRunFailedExitCode;
}

bool GuiWindowedApplication::ForwardToRunningInstance()
{
    // The cast gives null for a program without single instance; it then starts normally and gets
    // no ApplicationQObject.
    auto* single = qobject_cast<QtSingleApplication*>(QCoreApplication::instance());
    if (!single)
        return true;
    bool result = true;
    if (single->isRunning())
    {
        const QString message = MakeHandOffMessage(QCoreApplication::arguments());
        const HandOffTimes times = GetHandOffTimes();
        // A message the channel would refuse is never tried for the whole window.
        if (message.toUtf8().size() > QtSingleInstanceChannel::kMaxMessageBytes)
        {
            WriteToStandardError("The command line is too long to hand to the running instance.\n");
        }
        else
        {
            // With the default times, attempts that fail at once start about 0, 5, 10, 15, 20 and
            // 25 seconds in; the next would come at 30000 ms, past the 29999 allowed. An attempt
            // that waits its full 30000 ms uses up the window alone.
            const uint64_t start = GetMillisecondClock();
            while (GetMillisecondClock() - start <= static_cast<uint64_t>(times.windowMs))
            {
                if (single->sendMessage(message, times.sendTimeoutMs))
                {
                    // Only an acknowledged message ends this start. When every attempt fails,
                    // result stays true and the program runs as an instance of its own.
                    result = false;
                    break;
                }
                SleepMilliseconds(static_cast<uint64_t>(times.retryWaitMs));
            }
        }
    }
    // Made whether or not the message was handed over; m_Imp owns it from here.
    m_Imp.Get()->SetApplicationQObject(new ApplicationQObject(single, this));
    return result;
}

bool GuiWindowedApplication::SetUpQtApplication()
{
    auto* qtApplication = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Widgets need a QApplication, not just a QCoreApplication, and the static accessibility
    // factory finds its application through GetInstance, so this object must be the registered
    // one.
    if (!qtApplication || GetInstance() != this)
        return false;
    const GuiApplicationInfo info = GetInfo();
    bool result = true;
    if (!info.m_StyleSheetName.IsEmpty())
    {
        // The name is looked up in the Qt resources: "main.qss" is read from ":/main.qss".
        const QString path = QStringLiteral(":/") + ToQString(info.m_StyleSheetName);
        QFile styleSheet(path);
        if (styleSheet.open(QIODevice::ReadOnly))
        {
            qtApplication->setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
        }
        else
        {
            WriteToStandardError(("Cannot open the style sheet " + path + "\n").toUtf8().constData());
            // The remaining steps are still carried out, but Run then ends with kRunFailedExitCode
            // before PreInit.
            result = false;
        }
    }
    QAccessible::installFactory(CreateAccessibleInterface);
    // Qt quits on the last window closed by default, so only the other choice has to be set.
    if (!info.m_QuitOnLastWindowClosed)
        QApplication::setQuitOnLastWindowClosed(false);
    return result;
}

void GuiWindowedApplication::ProcessEvents(int maxMilliseconds)
{
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::sendPostedEvents();
    if (maxMilliseconds <= 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents, maxMilliseconds);
}

void GuiWindowedApplication::Quit()
{
    if (QCoreApplication::instance())
        QCoreApplication::quit();
}

bool GuiWindowedApplication::LoadTranslations(const AnsiString& language)
{
    // After a failure the catalogues loaded so far are not taken back here, and Qt's own is not
    // tried.
    for (const char* name : GetRegisteredModuleNames())
        if (!LoadTranslation(AnsiString(name), language))
            return false;
    return LoadTranslation(AnsiString(kQtCatalogue), language);
}

QAccessibleInterface* GuiWindowedApplication::CreateAccessibleInterface(const QString&, QObject* object)
{
    // Set on each request, even one answered with null below: being asked at all shows that
    // accessibility is in use.
    if (GuiWindowedApplication* application = GetInstance())
        application->m_AccessibilityActive = true;
    if (!object || !object->isWidgetType())
        return nullptr;
    // A widget without the property yields an invalid QVariant, whose type is not VoidStar, so it
    // gets null.
    const QVariant value = object->property(AccessibilityProvider::kPropertyName);
    if (value.userType() != QMetaType::VoidStar)
        return nullptr;
    // The void pointer must have been made from an AccessibilityProvider pointer; one made from a
    // derived class's pointer could hold a different address.
    auto* provider = static_cast<AccessibilityProvider*>(value.value<void*>());
    return provider ? new CustomQAccessibleWidget(static_cast<QWidget*>(object), provider) : nullptr;
}

bool IsDiagnosticOptionSet(const Kel::String& name)
{
    return IsOptionOn(name);
}
