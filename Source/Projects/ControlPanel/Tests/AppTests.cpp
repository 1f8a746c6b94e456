// The panel's application object in this process, offscreen, against the real server on
// a free loopback port.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/MessagePoster.h"
#include "Gui/Windows/ModuleRegistry.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/QuorvisMonitorThread.h"
#include "Projects/ControlPanel/Tests/PanelDialogSupport.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisManager.h"
#include "TestSupport/Gui/AlertResponder.h"
#include "TestSupport/Gui/GuiTestEnvironment.h"
#include "TestSupport/Gui/PumpEvents.h"
#include "TestSupport/HostileServer.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/RawUdpPeer.h"
#include "TestSupport/StandardErrorCapture.h"
#include "Utils/ErrorTranslator.h"
#include "Utils/Network/KNIPAddr.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <netdb.h>
#include <string>
#include <thread>
#include <vector>

using PanelTest::DeadPort;
using PanelTest::RunPanel;

namespace {

const int kWaitMs = 30000;

QVServerStatus Snapshot(QVControlPanelApp& application)
{
    QVServerStatus status;
    application.GetManager()->GetStatus(status);
    return status;
}

class PanelApp : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGuiControls();
        ASSERT_TRUE(m_Server.Start());
    }

    TestSupport::QuorvisServerRunner m_Server{QUORVIS_BINARY};
};

} // namespace

TEST_F(PanelApp, OpensItsWindowOnTheStoredServerSwapsManagersAndStoresTheAddressAtExit)
{
    PanelTest::StoreServer(PanelTest::LoopbackAddress(m_Server.Port()));
    const std::string other = PanelTest::LoopbackAddress(DeadPort());
    const int result = RunPanel([&](QVControlPanelApp& application) {
        EXPECT_EQ(&application, QVControlPanelApp::GetCurrent());
        std::string modules;
        for (const char* name : GetRegisteredModuleNames())
            modules += std::string(name ? name : "") + ",";
        EXPECT_EQ("Auth,GuiWindowing,ControlPanel,", modules);
        EXPECT_TRUE(dynamic_cast<QVControlPanelErrorTranslator*>(ErrorTranslator::GetInstalledTranslator()));
        QVControlPanelWindow* window = application.GetMainWindow();
        ASSERT_TRUE(window);
        QWidget* widget = GetQWidget(window);
        ASSERT_TRUE(widget);
        EXPECT_TRUE(widget->isVisible());
        EXPECT_EQ("Marovant 7 Quorvis Control Panel", widget->windowTitle().toStdString());
        EXPECT_FALSE(widget->windowIcon().isNull());
        EXPECT_FALSE(qobject_cast<QMainWindow*>(widget));
        EXPECT_TRUE(widget->findChildren<QMenuBar*>().isEmpty());
        EXPECT_EQ(application.GetMainWindow(),
                  static_cast<QVControlPanelWindow*>(application.GuiWindowedApplication::GetMainWindow()));

        // The first read, beside the GUI thread, reaches the window's copy.
        ASSERT_TRUE(
            TestSupport::PumpEventsUntil([&] { return window->GetStatusAndFlags().m_Status->m_Valid == 1; }, kWaitMs));
        EXPECT_EQ(SERVER_RUNNING, window->GetStatusAndFlags().m_Status->m_State);
        EXPECT_TRUE(window->GetStatusAndFlags().m_Flags[QuorvisManager::kLocalFlag]);
        // The sheet's five tabs in order, the first one showing its page.
        QList<QTabWidget*> tabs = widget->findChildren<QTabWidget*>();
        ASSERT_EQ(1, tabs.size());
        QStringList titles;
        for (int i = 0; i < tabs[0]->count(); ++i)
            titles << tabs[0]->tabText(i);
        EXPECT_EQ("Status|Server Options|Access Control|Clients|Log", titles.join('|').toStdString());
        EXPECT_EQ(0, tabs[0]->currentIndex());
        ASSERT_TRUE(tabs[0]->currentWidget());
        EXPECT_TRUE(tabs[0]->currentWidget()->findChild<QWidget*>(QStringLiteral("IDC_QUORVIS_GROUP_BOX")));
        widget->grab().save(
            QString::fromStdString(TestSupport::GetArtifactPath("screenshots", "ControlPanel-main-window.png")));

        // A second connection replaces the manager and reads the status beside the GUI thread.
        QuorvisManager* first = application.GetManager();
        application.ConnectToServer();
        EXPECT_NE(first, application.GetManager());
        EXPECT_TRUE(TestSupport::PumpEventsUntil([&] { return !application.IsReadingFirstStatus(); }, kWaitMs));
        EXPECT_EQ(1, Snapshot(application).m_Valid);

        application.SetServerAddress(PreferenceText::FromUtf8(other));
        application.ConnectToServer();
        EXPECT_EQ(0, Snapshot(application).m_Valid);
    });
    EXPECT_EQ(0, result);
    EXPECT_EQ(other, PanelTest::StoredServer());
    EXPECT_EQ(nullptr, QVControlPanelApp::GetCurrent());
    EXPECT_EQ(nullptr, ErrorTranslator::GetInstalledTranslator());
}

TEST_F(PanelApp, TheTimerAndStatusMessagesCopyTheSnapshotAndOtherIdsDoNothing)
{
    PanelTest::StoreServer(PanelTest::LoopbackAddress(m_Server.Port()));
    RunPanel([&](QVControlPanelApp& application) {
        QVControlPanelWindow* window = application.GetMainWindow();
        QuorvisManager* manager = application.GetManager();
        ASSERT_TRUE(
            TestSupport::PumpEventsUntil([&] { return window->GetStatusAndFlags().m_Status->m_Valid == 1; }, kWaitMs));
        manager->Connect(QVServerAddress("127.0.0.1", DeadPort()));
        manager->Refresh(QuorvisMonitorThread::kReplyTimeoutSeconds);
        ASSERT_EQ(0, Snapshot(application).m_Valid);
        // The redraw timer takes the new snapshot within its period.
        ASSERT_TRUE(
            TestSupport::PumpEventsUntil([&] { return window->GetStatusAndFlags().m_Status->m_Valid == 0; }, kWaitMs));

        // Another id does nothing. It is handed to the window directly: a machine that
        // holds the test past the timer's period, or the monitor's, would have either of
        // them take the new snapshot in the event loop first.
        manager->Connect(QVServerAddress("127.0.0.1", m_Server.Port()));
        manager->Refresh(QuorvisMonitorThread::kReplyTimeoutSeconds);
        ASSERT_EQ(1, Snapshot(application).m_Valid);
        EXPECT_EQ(0, window->OnPostedMessage(QuorvisMonitorThread::kStatusRefreshedMessage + 1, 0, 0));
        EXPECT_EQ(0, window->GetStatusAndFlags().m_Status->m_Valid);
        MessagePoster* poster = application.GetMessagePoster();
        poster->PostLegacyMessage(window, QuorvisMonitorThread::kStatusRefreshedMessage, 0, 0);
        GuiWindowedApplication::ProcessEvents(0);
        EXPECT_EQ(1, window->GetStatusAndFlags().m_Status->m_Valid);
    });
}

namespace {

// The panel's start-up against a server that cannot be managed: the alerts it showed
// ("heading|message|buttons"), the window still there with its five tabs.
std::vector<std::string> StartUpAlerts(uint16_t port, std::string* standardError = nullptr)
{
    RegisterGuiControls();
    TestSupport::AlertResponder alerts;
    alerts.AnswerWith("OK");
    PanelTest::StoreServer(PanelTest::LoopbackAddress(port));
    TestSupport::StandardErrorCapture capture;
    const int result = RunPanel([&](QVControlPanelApp& application) {
        // The first read runs beside the window; what it found is told once it is in.
        ASSERT_TRUE(TestSupport::PumpEventsUntil(
            [&] { return !application.IsReadingFirstStatus() && !QApplication::activeModalWidget(); }, kWaitMs));
        ASSERT_TRUE(application.GetMainWindow());
        EXPECT_TRUE(GetQWidget(application.GetMainWindow())->isVisible());
        QList<QTabWidget*> tabs = GetQWidget(application.GetMainWindow())->findChildren<QTabWidget*>();
        ASSERT_EQ(1, tabs.size());
        EXPECT_EQ(5, tabs[0]->count());
        EXPECT_EQ(0, application.GetMainWindow()->GetStatusAndFlags().m_Status->m_Valid);
    });
    EXPECT_EQ(0, result);
    if (standardError)
        *standardError = capture.Text();
    return alerts.Lines();
}

const std::string kPanelTitle = "Marovant 7 Quorvis Control Panel";

} // namespace

// Each way a server cannot be managed is told as Set Quorvis Address tells it: its
// sentence and its reason, under the panel's title, and on standard error.
TEST(PanelAppStartUp, AServerThatCannotBeManagedIsToldWithWhyAndTheWindowStillOpens)
{
    const uint16_t dead = DeadPort();
    // Answers a PING (the fake's default) but never a status: not a manager here.
    TestSupport::FakeQuorvisServer refusing;
    refusing.Script(QVTag::StatusRequest, [](TestSupport::FakeQuorvisServer&, const TestSupport::Datagram&) {});
    TestSupport::FakeQuorvisServer otherVersion;
    PanelTest::AnswerStatusAs(otherVersion, 4000, SERVER_RUNNING);
    const struct
    {
        const char* name;
        uint16_t port;
        std::string text;
    } cases[] = {
        {"no answer", dead,
         "An error occured while trying to connect to the Quorvis.\nNo answer from 127.0.0.1:" + std::to_string(dead) +
             " within 5 s"},
        {"not a manager", refusing.Port(),
         "An error occured while attempting to connect to the Quorvis.  Ensure that this IP address is allowed as "
         "a manager.\nThis computer is not on the server's manager list"},
        {"another version", otherVersion.Port(), "Unable to connect to quorvis: it is a different version."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string standardError;
        EXPECT_EQ(std::vector<std::string>{kPanelTitle + "|" + c.text + "|OK"}, StartUpAlerts(c.port, &standardError));
        EXPECT_NE(std::string::npos, standardError.find(c.text + "\n")) << standardError;
    }
}

// A server that answers a PING but sends a status reply the panel refuses is told by
// that reply's own fault, never as a computer missing from its manager list.
TEST(PanelAppStartUp, AStatusReplyThePanelRefusesIsToldByItsOwnFault)
{
    const struct
    {
        const char* name;
        std::function<void(TestSupport::HostileServer&)> misbehave;
        const char* reason;
    } cases[] = {
        {"count out of range", [](TestSupport::HostileServer& h) { h.StatusCount("2147483648"); },
         "the client count \"2147483648\" is out of range"},
        {"no header", [](TestSupport::HostileServer& h) { h.OmitStatusHeader(); },
         "The server's status reply has no header"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSupport::HostileServer server;
        c.misbehave(server);
        std::string standardError;
        const std::vector<std::string> alerts = StartUpAlerts(server.Server().Port(), &standardError);
        ASSERT_EQ(1u, alerts.size());
        const std::string sentence = "|An error occured while trying to connect to the Quorvis.\n";
        for (const std::string& told : {alerts[0], standardError})
        {
            EXPECT_NE(std::string::npos, told.find(c.reason)) << told;
            EXPECT_EQ(std::string::npos, told.find("manager list")) << told;
        }
        EXPECT_NE(std::string::npos, alerts[0].find(sentence)) << alerts[0];
    }
}

namespace {

// Stands for the system's name look-ups: each waits until released, as a name server
// that never answers makes it wait, then gives the answer set; no real name server is
// asked. Counts the look-ups made on the GUI thread.
struct SilentNameServer
{
    static SilentNameServer* s_Current;
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    int answer = EAI_AGAIN;
    std::thread::id guiThread = std::this_thread::get_id();
    std::atomic<int> onGuiThread{0};
    std::atomic<int> asked{0};
    // Look-ups still waiting when their bound ran out: only the GUI thread releases
    // them, so one that ran out means the GUI thread waited for it.
    std::atomic<int> ranOut{0};
    KNIPAddr::NameLookUp nameBefore;
    KNIPAddr::AddressLookUp addressBefore;

    explicit SilentNameServer(int code) : answer(code)
    {
        s_Current = this;
        nameBefore = KNIPAddr::SetNameLookUp(&Name);
        addressBefore = KNIPAddr::SetAddressLookUp(&Address);
    }
    ~SilentNameServer()
    {
        Release();
        KNIPAddr::SetNameLookUp(nameBefore);
        KNIPAddr::SetAddressLookUp(addressBefore);
    }
    void Block()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = false;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        released.notify_all();
    }
    int Wait()
    {
        ++asked;
        if (std::this_thread::get_id() == guiThread)
            ++onGuiThread;
        std::unique_lock<std::mutex> lock(mutex);
        // Bounded, so that code that waits on the GUI thread ends the test, failed, rather than hangs it.
        if (!released.wait_for(lock, std::chrono::seconds(20), [this] { return open; }))
            ++ranOut;
        return answer;
    }
    static int Name(const char*, in_addr&) { return s_Current->Wait(); }
    static int Address(const sockaddr_in&, char*, size_t) { return s_Current->Wait(); }
};
SilentNameServer* SilentNameServer::s_Current = nullptr;

} // namespace

// A stored host name whose name server never answers: the window shows and every page
// stays usable while the look-ups wait beside the GUI thread; once the look-up ends,
// a silent name server is told apart from a name that does not exist.
TEST(PanelAppStartUp, NoNameIsLookedUpOnTheGuiThreadAndASilentNameServerIsToldApart)
{
    const struct
    {
        int code;
        const char* reason;
    } cases[] = {
        {EAI_AGAIN, "The name server did not answer for \"quorvis.invalid\""},
        {EAI_NONAME, "Host \"quorvis.invalid\" not found"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reason);
        RegisterGuiControls();
        SilentNameServer names(c.code);
        TestSupport::AlertResponder alerts;
        alerts.AnswerWith("OK");
        PanelTest::StoreServer("quorvis.invalid:" + std::to_string(DeadPort()));
        RunPanel(
            [&](QVControlPanelApp& application) {
                QWidget* window = GetQWidget(application.GetMainWindow());
                ASSERT_TRUE(window);
                EXPECT_TRUE(window->isVisible());
                // Asked beside the GUI thread, and waiting there.
                EXPECT_TRUE(TestSupport::PumpEventsUntil([&] { return names.asked > 0; }));
                EXPECT_TRUE(application.IsReadingFirstStatus());
                PanelTest::SaveScreenshot(window, "ControlPanel-window-name-server-silent");
                names.Release();
                ASSERT_TRUE(TestSupport::PumpEventsUntil(
                    [&] { return !application.IsReadingFirstStatus() && !alerts.Lines().empty(); }, kWaitMs));
                // Another server chosen while a look-up waits, twice: nothing waits for the
                // look-ups under way, which are dropped.
                names.Block();
                const int asked = names.asked;
                application.ConnectToServer();
                EXPECT_TRUE(TestSupport::PumpEventsUntil([&] { return names.asked > asked; }));
                application.SetServerAddress(L"127.0.0.1:" + Kel::String::FromInt(DeadPort()));
                application.ConnectToServer();
                names.Release();
            },
            false);
        EXPECT_EQ(0, names.onGuiThread.load());
        EXPECT_EQ(0, names.ranOut.load());
        ASSERT_EQ(1u, alerts.Lines().size());
        EXPECT_NE(std::string::npos, alerts.Lines()[0].find(std::string("A Quorvis could not be found at this "
                                                                        "address.\n") +
                                                            c.reason))
            << alerts.Lines()[0];
    }
}

// The server paused (SIGSTOP) while the panel starts: the window is up before the
// server goes on, so nothing of its building waited for the server. The first read's
// wait (5 s) begins before the window is built: it gets its answer once the server goes
// on, and nothing is reported; or, where building the window took longer than the wait,
// it ends first and the panel says the server did not answer within it, as it must.
// Either way the panel then reads the server running.
TEST(PanelAppStartUp, TheWindowShowsWhileTheServerIsPaused)
{
    RegisterGuiControls();
    // Only the one alert a slow start rightly brings is answered: any other fails the test.
    TestSupport::AlertResponder alerts;
    alerts.AnswerWith("OK");
    TestSupport::QuorvisServerRunner server{QUORVIS_BINARY};
    ASSERT_TRUE(server.Start());
    PanelTest::StoreServer(PanelTest::LoopbackAddress(server.Port()));
    ASSERT_TRUE(server.Signal(SIGSTOP));
    bool paused = true;
    RunPanel(
        [&](QVControlPanelApp& application) {
            QWidget* window = GetQWidget(application.GetMainWindow());
            ASSERT_TRUE(window);
            EXPECT_TRUE(window->isVisible());
            PanelTest::SaveScreenshot(window, "ControlPanel-window-server-paused");
            ASSERT_TRUE(server.Signal(SIGCONT));
            paused = false;
            ASSERT_TRUE(TestSupport::PumpEventsUntil(
                [&] { return application.GetMainWindow()->GetStatusAndFlags().m_Status->m_Valid == 1; }, kWaitMs));
            EXPECT_EQ(SERVER_RUNNING, application.GetMainWindow()->GetStatusAndFlags().m_Status->m_State);
        },
        false);
    if (paused)
        server.Signal(SIGCONT);
    if (alerts.Seen().empty())
    {
        alerts.ForgetPendingAnswers();
        return;
    }
    EXPECT_EQ(std::vector<std::string>{kPanelTitle +
                                       "|An error occured while trying to connect to the Quorvis.\nNo answer from "
                                       "127.0.0.1:" +
                                       std::to_string(server.Port()) + " within 5 s|OK"},
              alerts.Lines());
}

TEST(PanelAppStartUp, ThePanelsNamesAreTheApplicationsAndEveryAlertsTitle)
{
    RegisterGuiControls();
    TestSupport::AlertResponder alerts;
    alerts.AnswerWith("OK");
    PanelTest::StoreServer(PanelTest::LoopbackAddress(DeadPort()));
    RunPanel([&](QVControlPanelApp& application) {
        EXPECT_EQ("Marovant 7 Quorvis Control Panel", QCoreApplication::applicationName().toStdString());
        EXPECT_EQ("com.vorn.Quorvis7ControlPanel", QGuiApplication::desktopFileName().toStdString());
        ASSERT_TRUE(TestSupport::PumpEventsUntil(
            [&] { return !application.IsReadingFirstStatus() && !QApplication::activeModalWidget(); }, kWaitMs));
        alerts.Answer()
            .Run([](QWidget* alert) { PanelTest::SaveScreenshot(alert, "ControlPanel-alert-title"); })
            .Click(TestSupport::Control::Text("OK"));
        application.GetMainWindow()->ShowMessage(L"A notice of the window");
    });
    // The start-up check's alert and the window's.
    ASSERT_EQ(2u, alerts.Seen().size());
    for (const TestSupport::SeenModal& alert : alerts.Seen())
        EXPECT_EQ("Marovant 7 Quorvis Control Panel", alert.title);
}
