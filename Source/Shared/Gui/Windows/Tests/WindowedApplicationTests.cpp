// The windowed application in this process: each case makes its own (the GUI test
// main's variant without a QApplication).
#include "Gui/Drawing/QtSingleApplication.h"
#include "Gui/Windows/ApplicationFileListEvent.h"
#include "Gui/Windows/ApplicationModalDialogStack.h"
#include "Gui/Windows/ApplicationQObject.h"
#include "Gui/Windows/IPopupMenuStyler.h"
#include "Gui/Windows/MessagePoster.h"
#include "Gui/Windows/ModuleRegistry.h"
#include "Gui/Windows/Translations.h"
#include "RecordingApplication.h"
#include "TestStrings.h"
#include "TestSupport/Gui/AlertRecorder.h"
#include "TestSupport/StandardErrorCapture.h"
#include "TestSupport/TempEnv.h"
#include "Utils/Exception.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileOpenEvent>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

typedef std::vector<std::string> Calls;

// A single-instance application with its Qt-side object made as Run would make it,
// with the idle timer stopped so the test drives idle time through the slot alone.
class ApplicationObject : public testing::Test
{
protected:
    ApplicationObject() : m_Object(qobject_cast<QtSingleApplication*>(QCoreApplication::instance()), &m_Application)
    {
        // Finds the timer as a QTimer child of the object, so it has to remain one.
        m_Object.findChild<QTimer*>()->stop();
    }

    // The slot is looked up by its name at run time. Renaming IdleTimerFired would still compile,
    // but the call would then do nothing.
    void FireIdle() { QMetaObject::invokeMethod(&m_Object, "IdleTimerFired"); }

    // Must stay declared before m_Object, whose initialiser takes the Qt application that exists
    // only once this member is built. The single-instance flag is needed as well: without it the
    // cast to QtSingleApplication gives null.
    RecordingApplication m_Application{RecordingApplication::MakeInfo(true)};
    ApplicationQObject m_Object;
};

std::string CurrentFolder()
{
    return QDir::currentPath().toStdString();
}

} // namespace

TEST(WindowedApplication, RunsTheLoopBetweenOnInitAndOnExitWithItsCode)
{
    RecordingApplication application(RecordingApplication::MakeInfo(true));
    EXPECT_EQ(GuiWindowedApplication::GetInstance(), &application);
    application.SetOnInit([] {
        // QCoreApplication::exit does nothing while no loop is running, so it is put off with a
        // zero timer that fires once Run has entered the loop. The 7 must then come back from Run
        // and also reach OnExit.
        QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
        return true;
    });
    EXPECT_EQ(application.Run(), 7);
    EXPECT_EQ(application.Calls(), (Calls{"PreInit", "OnInit", "OnExit 7"}));
}

// One application object runs four times, so every case also shows that a failed Run leaves it fit
// for another. The alerts are caught by the recorder and compared as text.
TEST(WindowedApplication, OnInitFalseOrAnEscapingExceptionEndsRunWithoutTheLoop)
{
    TestSupport::AlertRecorder alerts;
    TestSupport::StandardErrorCapture standardError;
    RecordingApplication application(RecordingApplication::MakeInfo(false));
    // The rows cover the three kinds of exception Run tells apart. The thrown int carries no
    // message of its own, so the general text "Unhandled error" stands in. A null alert means that
    // nothing may be shown.
    const struct
    {
        const char* name;
        std::function<bool()> onInit;
        const char* alert;
    } cases[] = {
        {"false", [] { return false; }, nullptr},
        {"framework", []() -> bool { throw Exception(L"framework failure"); }, "Message|framework failure"},
        {"standard", []() -> bool { throw std::runtime_error("standard failure"); }, "Message|standard failure"},
        {"anything else", []() -> bool { throw 42; }, "Message|Unhandled error"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        application.ClearCalls();
        application.SetOnInit(c.onInit);
        // The recorder keeps the alerts of earlier cases, so each case checks the growth of the
        // list, not its size.
        const size_t alertsBefore = alerts.Shown().size();
        EXPECT_EQ(application.Run(), GuiWindowedApplication::kRunFailedExitCode);
        EXPECT_EQ(application.Calls(), (Calls{"PreInit", "OnInit"})) << "no loop, no OnExit";
        ASSERT_EQ(alerts.Shown().size(), alertsBefore + (c.alert ? 1 : 0));
        if (c.alert)
        {
            EXPECT_EQ(alerts.Shown().back(), c.alert);
        }
    }
    EXPECT_NE(standardError.Text().find("Unhandled error"), std::string::npos);
}

// Not even PreInit is recorded, so the style sheet is opened before the first of the application's
// own calls. The name is looked up in the resources, hence the ":/" in the message.
TEST(WindowedApplication, AStyleSheetThatCannotBeOpenedEndsRunBeforeOnInitAndSaysSo)
{
    TestSupport::StandardErrorCapture standardError;
    RecordingApplication application(RecordingApplication::MakeInfo(false, L"missing.qss"));
    EXPECT_EQ(application.Run(), GuiWindowedApplication::kRunFailedExitCode);
    EXPECT_TRUE(application.Calls().empty());
    EXPECT_NE(standardError.Text().find("Cannot open the style sheet :/missing.qss"), std::string::npos);
}

TEST(WindowedApplication, SetsUpTheStyleSheetAndTheQuitOnLastWindowFlag)
{
    GuiApplicationInfo info = RecordingApplication::MakeInfo(false, L"test.qss");
    info.m_QuitOnLastWindowClosed = false;
    RecordingApplication application(info);
    // Returning false ends Run without a loop, but only after the style sheet and the flag are
    // set. Both can still be read afterwards because the Qt application lives on until
    // "application" is destroyed.
    application.SetOnInit([] { return false; });
    application.Run();
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QWidget#styled { color: rgb(1, 2, 3); }\n"));
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    EXPECT_EQ(application.Calls(), (Calls{"PreInit", "OnInit"}));
}

// The file-open event is sent during OnInit, while Run is under way. In a single-instance
// application it would be recorded as "OpenFiles"; here the log must stay at the two start-up
// calls.
TEST(WindowedApplication, WithoutSingleInstanceNothingFiltersTheApplicationsEvents)
{
    RecordingApplication application(RecordingApplication::MakeInfo(false));
    application.SetOnInit([] {
        QFileOpenEvent open(QStringLiteral("/tmp/file"));
        QCoreApplication::sendEvent(qApp, &open);
        return false;
    });
    application.Run();
    EXPECT_EQ(application.Calls(), (Calls{"PreInit", "OnInit"}));
    EXPECT_EQ(qobject_cast<QtSingleApplication*>(qApp), nullptr);
}

TEST(WindowedApplication, RegistersTheFrameworkModuleAndMakesItsStylerFromTheFactory)
{
    // Static because the member functions of a local class cannot use automatic variables of the
    // enclosing function.
    static int stylers = 0;
    struct CountedStyler : IPopupMenuStyler
    {
        CountedStyler() { ++stylers; }
        ~CountedStyler() override { --stylers; }
        bool StylePopupMenu(GuiPopupMenu*) override { return false; }
    };
    {
        RecordingApplication without(RecordingApplication::MakeInfo(false));
        EXPECT_EQ(without.GetPopupMenuStyler(), nullptr) << "no factory registered";
        // Registered while "without" still exists, after its styler was found to be null; the next
        // application made is the one that gets a styler.
        SetPopupMenuStylerFactory([]() -> IPopupMenuStyler* { return new CountedStyler(); });
    }
    {
        RecordingApplication with(RecordingApplication::MakeInfo(false));
        EXPECT_NE(with.GetPopupMenuStyler(), nullptr);
        EXPECT_EQ(stylers, 1);
        // Two applications have been made by now, yet the name is listed once.
        ASSERT_EQ(GetRegisteredModuleNames().size(), 1u) << "once per process";
        EXPECT_STREQ(GetRegisteredModuleNames()[0], "GuiWindowing");
        EXPECT_EQ(StringText(368), "OK");
    }
    EXPECT_EQ(stylers, 0) << "owned by the application";
    // The factory is global to the process and would otherwise reach applications made by later
    // tests.
    SetPopupMenuStylerFactory(nullptr);
}

// A zero timer is already due when ProcessEvents is called. It has to be delivered whether the
// limit is zero, negative or positive.
TEST(WindowedApplication, ProcessEventsDeliversWhatIsPending)
{
    RecordingApplication application(RecordingApplication::MakeInfo(false));
    for (int maxMilliseconds : {0, -1, 100})
    {
        SCOPED_TRACE(maxMilliseconds);
        bool delivered = false;
        QTimer::singleShot(0, [&] { delivered = true; });
        GuiWindowedApplication::ProcessEvents(maxMilliseconds);
        EXPECT_TRUE(delivered);
    }
}

// The application registers "GuiWindowing" itself, so that module comes before "TestModule" in the
// walk. The walk stops at the first catalogue that fails to load: for "fr" that is the first
// module, which is why IDS_OPEN stays "Open" although TestModule has a French text for it.
TEST(WindowedApplication, LoadTranslationsWalksTheModulesThenQtsOwn)
{
    RecordingApplication application(RecordingApplication::MakeInfo(false));
    RegisterLocalisableStrings(kTestModuleStrings, kTestModuleStringCount);
    RegisterModuleName("TestModule");
    // LoadTranslation turns down the source language, so the walk already fails at its first
    // module.
    EXPECT_FALSE(application.LoadTranslations("en"));
    // "GuiWindowing" has no French catalogue: TestModule is not even tried.
    EXPECT_FALSE(application.LoadTranslations("fr"));
    EXPECT_EQ(StringText(IDS_OPEN), "Open");
    EXPECT_TRUE(application.LoadTranslations("de"));
    EXPECT_EQ(StringText(26001), "Ja");
    EXPECT_EQ(StringText(IDS_OPEN), "\xC3\x96"
                                    "ffnen");
    // This key belongs to Qt, not to a registered module, so the German text shows that Qt's own
    // catalogue was loaded too.
    EXPECT_EQ(QCoreApplication::translate("QDialogButtonBox", "&Yes"), QStringLiteral("&Ja"));
}

// No application is made here on purpose. A string id then gives an empty text instead of its
// source text, and LoadTranslation returns before it looks for a catalogue.
TEST(WindowedApplication, StringsAndCataloguesNeedAQtApplication)
{
    RegisterLocalisableStrings(kTestModuleStrings, kTestModuleStringCount);
    EXPECT_EQ(StringText(IDS_OPEN), "");
    EXPECT_FALSE(LoadTranslation("TestModule", "de"));
}

// Five firings give only three calls, numbered 0 to 2: once the wanted number is reached, further
// firings are silent until something restarts the count.
TEST_F(ApplicationObject, IdleCallsCountUntilFalseAndActivityStartsThemAgain)
{
    m_Application.SetIdleCallsWanted(3);
    for (int i = 0; i < 5; ++i)
        FireIdle();
    EXPECT_EQ(m_Application.Calls(), (Calls{"OnIdle 0", "OnIdle 1", "OnIdle 2"}));
    QWidget widget;
    // The key events pass through the application's event filter, which counts them as activity,
    // so the next idle call is number 0 again.
    QTest::keyClick(&widget, Qt::Key_A);
    m_Application.ClearCalls();
    FireIdle();
    FireIdle();
    EXPECT_EQ(m_Application.Calls(), (Calls{"OnIdle 0", "OnIdle 1"}));
    // Restarts the count directly, with no event involved. Two of the three wanted calls had been
    // made, so without it the next would be "OnIdle 2".
    m_Object.ResetIdle();
    m_Application.ClearCalls();
    FireIdle();
    EXPECT_EQ(m_Application.Calls(), (Calls{"OnIdle 0"}));
}

TEST_F(ApplicationObject, OnlyTimerNoneAndPosterEventsAreNoActivity)
{
    // Far more calls than the test makes, so idle time never ends by itself and every firing gives
    // a call.
    m_Application.SetIdleCallsWanted(1000);
    const struct
    {
        const char* name;
        int type;
        bool activity;
    } cases[] = {
        {"none", QEvent::None, false},
        {"timer", QEvent::Timer, false},
        {"zero timer", QEvent::ZeroTimerEvent, false},
        {"the poster's", MessagePoster::GetEventType(), false},
        {"another registered", QEvent::registerEventType(), true},
        {"key press", QEvent::KeyPress, true},
        {"mouse move", QEvent::MouseMove, true},
        {"paint", QEvent::Paint, true},
    };
    QObject receiver;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApplicationQObject::IsActivity(c.type), c.activity);
        // Two firings move the count past 0, so that a restart can be seen. In the first case they
        // give 0 and 1; after an event that is no activity the next call is number 2, after
        // activity it would be number 0.
        FireIdle();
        FireIdle();
        QEvent event(static_cast<QEvent::Type>(c.type));
        QCoreApplication::sendEvent(&receiver, &event);
        m_Application.ClearCalls();
        FireIdle();
        ASSERT_EQ(m_Application.Calls().size(), 1u);
        EXPECT_EQ(m_Application.Calls()[0] == "OnIdle 0", c.activity);
    }
}

TEST_F(ApplicationObject, AQuitRequestPassesOnlyWithoutAModalWidgetAndWithCanQuit)
{
    QObject other;
    QDialog modal;
    modal.setModal(true);
    // "filtered" means the filter keeps the event from Qt. Under a modal widget the request is
    // refused without asking CanQuit, hence the empty list. The last row would be refused if it
    // were aimed at the application, but a close event for another object passes untouched.
    const struct
    {
        const char* name;
        QObject* target;
        bool modalShown;
        bool canQuit;
        bool filtered;
        Calls calls;
    } cases[] = {
        {"may quit", qApp, false, true, false, {"CanQuit"}},
        {"refused", qApp, false, false, true, {"CanQuit"}},
        {"under a modal widget", qApp, true, true, true, {}},
        {"to another object", &other, false, false, false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        modal.setVisible(c.modalShown);
        // Makes sure the dialog's state is the one the case needs, as the filter's answer depends
        // on it.
        ASSERT_EQ(QApplication::activeModalWidget() != nullptr, c.modalShown);
        m_Application.SetCanQuit(c.canQuit);
        m_Application.ClearCalls();
        // A QCloseEvent starts out accepted, so finding it not accepted shows that the filter has
        // refused it.
        QCloseEvent close;
        EXPECT_EQ(m_Object.eventFilter(c.target, &close), c.filtered);
        EXPECT_EQ(close.isAccepted(), !c.filtered);
        EXPECT_EQ(m_Application.Calls(), c.calls);
    }
}

// Relative names are completed with the current folder and absolute ones stay as they are.
TEST_F(ApplicationObject, FilesToOpenArriveAsAbsolutePaths)
{
    const std::string here = CurrentFolder();
    QFileOpenEvent relative(QStringLiteral("docs/score one.mus"));
    QFileOpenEvent absolute(QStringLiteral("/srv/scores/two.mus"));
    ApplicationFileListEvent list(QStringLiteral("three.mus"));
    // Has the type number of a file list event but is not an ApplicationFileListEvent and carries
    // no files. It must lead to no call, so six events give five entries.
    QEvent bare(ApplicationFileListEvent::GetEventType());
    QEvent activate(QEvent::ApplicationActivate);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    for (QEvent* event : std::initializer_list<QEvent*>{&relative, &absolute, &list, &bare, &activate, &deactivate})
        QCoreApplication::sendEvent(qApp, event);
    EXPECT_EQ(m_Application.Calls(),
              (Calls{"OpenFiles " + here + "/docs/score one.mus", "OpenFiles /srv/scores/two.mus",
                     "HandleFileListEvent " + here + "/three.mus", "Activated", "Deactivated"}));
}

TEST_F(ApplicationObject, ASecondStartsMessageBecomesItsArguments)
{
    const std::string tmp = std::getenv("TMPDIR");
    const std::string withBlanks = tmp + "/my score.mus";
    // Whether this file exists decides how its unquoted path is read: it stays one argument, while
    // the path of the missing "not there.mus" is split at the blank.
    TestSupport::WriteFile(withBlanks, "score");
    // The prefix "commandline:" must match exactly, from the first character and in lower case;
    // anything else is dropped without a call. After it, quotes keep blanks together, runs of
    // blanks separate arguments, and an empty rest still gives a call with no arguments.
    const struct
    {
        QString message;
        Calls calls;
    } cases[] = {
        {QStringLiteral("commandline:a \"b c\""), {"HandleCommandLine a|b c"}},
        {QStringLiteral("commandline:"), {"HandleCommandLine"}},
        {QStringLiteral("commandline:  a   b "), {"HandleCommandLine a|b"}},
        {QString::fromStdString("commandline:" + withBlanks), {"HandleCommandLine " + withBlanks}},
        {QString::fromStdString("commandline:" + tmp + "/not there.mus"),
         {"HandleCommandLine " + tmp + "/not|there.mus"}},
        {QStringLiteral("Commandline:a"), {}},
        {QStringLiteral("commandlin"), {}},
        {QStringLiteral(" commandline:a"), {}},
        {QString(), {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message.toStdString());
        m_Application.ClearCalls();
        m_Object.handleMessage(c.message);
        EXPECT_EQ(m_Application.Calls(), c.calls);
    }
}

TEST(ApplicationModalDialogStack, PushesAndPopsInnermostLastAndTellsItsListeners)
{
    // Notes each dialog by its address as a number and each count as passed on, so the whole
    // history can be compared as text.
    struct Listener : IModalDialogStackListener
    {
        void OnModalDialogPushed(GuiDialog* dialog, int count) override { Record("pushed", dialog, count); }
        void OnModalDialogPopped(GuiDialog* dialog, int count) override { Record("popped", dialog, count); }
        void Record(const char* what, GuiDialog* dialog, int count)
        {
            heard.push_back(std::string(what) + " " + std::to_string(reinterpret_cast<uintptr_t>(dialog)) + " " +
                            std::to_string(count));
        }
        Calls heard;
    } listener;
    // Made-up addresses that point to no dialog. They work only as long as the stack and its
    // listeners compare and pass on the pointers without following them.
    GuiDialog* first = reinterpret_cast<GuiDialog*>(uintptr_t(1));
    GuiDialog* second = reinterpret_cast<GuiDialog*>(uintptr_t(2));
    ApplicationModalDialogStack stack;
    // Popping from an empty stack must change nothing.
    stack.Pop(first);
    EXPECT_EQ(stack.GetCount(), 0);
    EXPECT_EQ(stack.Top(), nullptr);
    stack.AddListener(&listener);
    // Adding the same listener twice must not make it hear things twice, and a null listener is
    // ignored.
    stack.AddListener(&listener);
    stack.AddListener(nullptr);
    stack.Push(first);
    stack.Push(second);
    stack.Pop(second);
    EXPECT_EQ(stack.GetCount(), 1);
    EXPECT_EQ(stack.Top(), first);
    stack.RemoveListener(&listener);
    stack.RemoveListener(nullptr);
    stack.Pop(first);
    EXPECT_EQ(stack.GetCount(), 0);
    // The count passed on is the one after the change: popping the second of two dialogs reports
    // 1. The last Pop is absent because the listener was removed before it.
    EXPECT_EQ(listener.heard, (Calls{"pushed 1 1", "pushed 2 2", "popped 2 1"}));
}
