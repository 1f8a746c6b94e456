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
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/RawUdpPeer.h"
#include "Utils/ErrorTranslator.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using PanelTest::DeadPort;
using PanelTest::RunPanel;

namespace {

const int kWaitMs = 10000;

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

        // The first refresh came before the window: its copy is the running server's.
        EXPECT_EQ(1, window->GetStatusAndFlags().m_Status.m_Valid);
        EXPECT_EQ(SERVER_RUNNING, window->GetStatusAndFlags().m_Status.m_State);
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

        // A second connection replaces the manager and refreshes at once.
        QuorvisManager* first = application.GetManager();
        application.ConnectToServer();
        EXPECT_NE(first, application.GetManager());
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
        ASSERT_EQ(1, window->GetStatusAndFlags().m_Status.m_Valid);
        manager->Connect(QVServerAddress("127.0.0.1", DeadPort()));
        manager->Refresh(QuorvisMonitorThread::kReplyTimeoutSeconds);
        ASSERT_EQ(0, Snapshot(application).m_Valid);
        // The redraw timer takes the new snapshot within its period.
        ASSERT_TRUE(
            TestSupport::PumpEventsUntil([&] { return window->GetStatusAndFlags().m_Status.m_Valid == 0; }, kWaitMs));

        // Just after a tick the next one is a period away: only the messages act now.
        manager->Connect(QVServerAddress("127.0.0.1", m_Server.Port()));
        manager->Refresh(QuorvisMonitorThread::kReplyTimeoutSeconds);
        ASSERT_EQ(1, Snapshot(application).m_Valid);
        MessagePoster* poster = application.GetMessagePoster();
        poster->PostLegacyMessage(window, QuorvisMonitorThread::kStatusRefreshedMessage + 1, 0, 0);
        GuiWindowedApplication::ProcessEvents(0);
        EXPECT_EQ(0, window->GetStatusAndFlags().m_Status.m_Valid);
        poster->PostLegacyMessage(window, QuorvisMonitorThread::kStatusRefreshedMessage, 0, 0);
        GuiWindowedApplication::ProcessEvents(0);
        EXPECT_EQ(1, window->GetStatusAndFlags().m_Status.m_Valid);
    });
}

namespace {

// The panel's start-up against a server that cannot be managed: the alerts it showed
// ("heading|message|buttons"), the window still there with its five tabs.
std::vector<std::string> StartUpAlerts(uint16_t port)
{
    RegisterGuiControls();
    TestSupport::AlertResponder alerts;
    alerts.AnswerWith("OK");
    PanelTest::StoreServer(PanelTest::LoopbackAddress(port));
    const int result = RunPanel([&](QVControlPanelApp& application) {
        ASSERT_TRUE(application.GetMainWindow());
        EXPECT_TRUE(GetQWidget(application.GetMainWindow())->isVisible());
        QList<QTabWidget*> tabs = GetQWidget(application.GetMainWindow())->findChildren<QTabWidget*>();
        ASSERT_EQ(1, tabs.size());
        EXPECT_EQ(5, tabs[0]->count());
        EXPECT_EQ(0, application.GetMainWindow()->GetStatusAndFlags().m_Status.m_Valid);
    });
    EXPECT_EQ(0, result);
    return alerts.Lines();
}

} // namespace

TEST(PanelAppStartUp, AServerThatDoesNotAnswerIsToldInAnAlertWithWhyAndTheWindowStillOpens)
{
    const uint16_t port = DeadPort();
    EXPECT_EQ(std::vector<std::string>{"Message|An error occured while trying to connect to the Quorvis.\nNo answer "
                                       "from 127.0.0.1:" +
                                       std::to_string(port) + " within 1 s|OK"},
              StartUpAlerts(port));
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

TEST(PanelAppStartUp, AServerOfAnotherVersionIsToldInsteadOfTheConnectionError)
{
    TestSupport::FakeQuorvisServer server;
    PanelTest::AnswerStatusAs(server, 4000, SERVER_RUNNING);
    EXPECT_EQ(std::vector<std::string>{"Message|Unable to connect to quorvis: it is a different version.|OK"},
              StartUpAlerts(server.Port()));
}
