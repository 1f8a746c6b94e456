// The status page in the running panel: the state sentence, Start and Stop and the
// edges for every state a server can report (a scripted server), and against the real
// server a second manager that sees what the page did.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/QVStatusPropertySheetPage.h"
#include "Projects/ControlPanel/Tests/PanelDialogSupport.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisManager.h"
#include "TestSupport/FakeManagement.h"
#include "TestSupport/QuorvisServerRunner.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace {

const int kReplySeconds = 5;

QVServerRunState ServerState(uint16_t port)
{
    QuorvisManager manager;
    EXPECT_TRUE(manager.Connect(QVServerAddress("127.0.0.1", port)));
    manager.Refresh(kReplySeconds);
    QVServerStatus status;
    manager.GetStatus(status);
    return status.m_State;
}

template <typename T>
T* Find(QWidget* root, int id)
{
    return qobject_cast<T*>(TestSupport::Control::Id(id).FindIn(root));
}

// The edges the window hands on, as text: "+" running, "-" stopped.
class EdgeRecorder : public QVServerStateChangedCallback
{
public:
    void OnServerStateChanged(bool running) override { m_Edges += running ? "+" : "-"; }
    std::string Take() { return std::exchange(m_Edges, std::string()); }

private:
    std::string m_Edges;
};

} // namespace

TEST(StatusPage, EachStateGivesItsSentenceButtonsAndEdge)
{
    RegisterGuiControls();
    TestSupport::FakeQuorvisServer server;
    TestSupport::FakeManagement management(server);
    PanelTest::StoreServer(PanelTest::LoopbackAddress(server.Port()));
    const int kOurProtocol = QVProtocol::kProtocolVersion;
    // A state no server of this system reports.
    const auto kUnknownState = static_cast<QVServerRunState>(7);
    const struct
    {
        int protocol;
        QVServerRunState state;
        const char* text;
        bool start;
        bool stop;
        const char* edges;
    } rows[] = {
        {kOurProtocol, SERVER_STOPPED, "Quorvis is not responding.", false, false, "-"},
        {kOurProtocol, SERVER_CONFIGURING,
         "Quorvis is in configuration mode. Click Start to let it accept client connections.", true, false, "+"},
        {kOurProtocol, SERVER_RUNNING, "Quorvis is running. Connected clients: 0.", false, true, ""},
        {kOurProtocol, kUnknownState, "", false, false, ""},
        {kOurProtocol, SERVER_STOPPED, "Quorvis is not responding.", false, false, "-"},
        // Another version's state means nothing here; it still answers.
        {4000, SERVER_RUNNING, "", false, false, "+"},
    };
    PanelTest::RunPanel([&](QVControlPanelApp& panel) {
        QVControlPanelWindow* window = panel.GetMainWindow();
        ASSERT_TRUE(window && window->GetStatusPage());
        QWidget* page = GetQWidget(window->GetStatusPage());
        auto* text = Find<QLabel>(page, QVStatusPropertySheetPage::IDC_SERVER_STATUS_STATIC);
        auto* start = Find<QPushButton>(page, QVStatusPropertySheetPage::IDC_START_SERVER_BUTTON);
        auto* stop = Find<QPushButton>(page, QVStatusPropertySheetPage::IDC_STOP_SERVER_BUTTON);
        ASSERT_TRUE(text && start && stop);
        EdgeRecorder edges;
        window->AddServerStateListener(&edges);
        ASSERT_EQ("+", edges.Take()) << "a listener added late hears the known state";
        for (const auto& row : rows)
        {
            SCOPED_TRACE(std::to_string(row.protocol) + "/" + std::to_string(row.state));
            PanelTest::AnswerStatusAs(server, row.protocol, row.state);
            panel.GetManager()->Refresh(kReplySeconds);
            window->GetStatusPage()->UpdateAll();
            EXPECT_EQ(row.text, text->text().toStdString());
            EXPECT_TRUE(text->isEnabled());
            EXPECT_EQ(row.start, start->isEnabled());
            EXPECT_EQ(row.stop, stop->isEnabled());
            EXPECT_EQ(row.edges, edges.Take());
            if (row.state == SERVER_STOPPED)
                PanelTest::SaveScreenshot(GetQWidget(window), "ControlPanel-status-not-responding");
        }
        window->RemoveServerStateListener(&edges);
    });
}

TEST(StatusPage, StopThenStartIsWhatASecondManagerReadsAndThePageFollows)
{
    RegisterGuiControls();
    TestSupport::QuorvisServerRunner server(QUORVIS_BINARY);
    ASSERT_TRUE(server.Start());
    PanelTest::StoreServer(PanelTest::LoopbackAddress(server.Port()));
    PanelTest::RunPanel([&](QVControlPanelApp& panel) {
        QWidget* window = GetQWidget(panel.GetMainWindow());
        ASSERT_TRUE(window);
        QWidget* page = window->findChild<QWidget*>("IDD_STATUS_PAGE");
        ASSERT_TRUE(page);
        auto* text = Find<QLabel>(page, QVStatusPropertySheetPage::IDC_SERVER_STATUS_STATIC);
        auto* start = Find<QPushButton>(page, QVStatusPropertySheetPage::IDC_START_SERVER_BUTTON);
        auto* stop = Find<QPushButton>(page, QVStatusPropertySheetPage::IDC_STOP_SERVER_BUTTON);
        ASSERT_TRUE(text && start && stop);
        EXPECT_FALSE(start->isEnabled());
        EXPECT_TRUE(stop->isEnabled());
        PanelTest::SaveScreenshot(window, "ControlPanel-status-running");
        // No service on this system: the table's sentence in its Linux form, the buttons greyed.
        EXPECT_EQ("You cannot install/uninstall the service on this system.",
                  Find<QLabel>(page, QVStatusPropertySheetPage::IDC_SERVICE_INFO_STATIC_2)->text().toStdString());
        for (int id :
             {QVStatusPropertySheetPage::IDC_INSTALL_SERVICE_BUTTON,
              QVStatusPropertySheetPage::IDC_UNINSTALL_SERVICE_BUTTON,
              QVStatusPropertySheetPage::IDC_START_SERVICE_BUTTON, QVStatusPropertySheetPage::IDC_STOP_SERVICE_BUTTON})
            EXPECT_FALSE(Find<QPushButton>(page, id)->isEnabled()) << id;

        stop->click();
        EXPECT_EQ(SERVER_CONFIGURING, ServerState(server.Port()));
        EXPECT_EQ("Quorvis is in configuration mode. Click Start to let it accept client connections.",
                  text->text().toStdString());
        EXPECT_TRUE(start->isEnabled());
        EXPECT_FALSE(stop->isEnabled());
        PanelTest::SaveScreenshot(window, "ControlPanel-status-configuring");

        start->click();
        EXPECT_EQ(SERVER_RUNNING, ServerState(server.Port()));
        EXPECT_FALSE(start->isEnabled());
        EXPECT_TRUE(stop->isEnabled());
        EXPECT_EQ("Quorvis is running. Connected clients: 0.", text->text().toStdString());
    });
}
