// The status page in the running panel: the state sentence, Start and Stop and the
// edges for every state a server can report (a scripted server), a reply short of its
// count on this page and the clients page (a hostile server), and against the real
// server a second manager that sees what the page did, and a paused one that Stop
// waits for without holding the window.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Controls/TableViewControl.h"
#include "Gui/Windows/Composite/TabsPropertySheetWindow.h"
#include "Gui/Windows/PropertySheetPageList.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/QVClientsPropertySheetPage.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/QVStatusPropertySheetPage.h"
#include "Projects/ControlPanel/Tests/PanelDialogSupport.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisManager.h"
#include "TestSupport/FakeManagement.h"
#include "TestSupport/Gui/PumpEvents.h"
#include "TestSupport/HostileServer.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/StandardErrorCapture.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace {

const int kReplySeconds = 5;
// A status reply short of its count is asked for again: each ask waits this quiet spell.
const int kShortReplySeconds = 1;
// A request to a paused server waits out its reply time, then the status read's.
const int kFailureWaitMs = 60000;
const int kClientsTab = 3;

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
        // Stopped, as it says itself: not "not responding", which is for no answer.
        {kOurProtocol, SERVER_STOPPED, "Quorvis is not running.", false, false, "-"},
        {kOurProtocol, SERVER_CONFIGURING,
         "Quorvis is in configuration mode. Click Start to let it accept client connections.", true, false, "+"},
        {kOurProtocol, SERVER_RUNNING, "Quorvis is running. Connected clients: 0.", false, true, ""},
        {kOurProtocol, kUnknownState, "", false, false, ""},
        {kOurProtocol, SERVER_STOPPED, "Quorvis is not running.", false, false, "-"},
        // Another version's state means nothing here; it still answers, and the change
        // of protocol since the last read is named with the reason.
        {4000, SERVER_RUNNING,
         "Unable to connect to quorvis: it is a different version.\nThe server changed its protocol since it was "
         "last read: it speaks 4000 now, not 5000",
         false, false, "+"},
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

        auto* statusPage = panel.GetMainWindow()->GetStatusPage();
        stop->click();
        ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return !statusPage->IsWaiting(); }));
        EXPECT_EQ(SERVER_CONFIGURING, ServerState(server.Port()));
        EXPECT_EQ("Quorvis is in configuration mode. Click Start to let it accept client connections.",
                  text->text().toStdString());
        EXPECT_TRUE(start->isEnabled());
        EXPECT_FALSE(stop->isEnabled());
        PanelTest::SaveScreenshot(window, "ControlPanel-status-configuring");

        start->click();
        ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return !statusPage->IsWaiting(); }));
        EXPECT_EQ(SERVER_RUNNING, ServerState(server.Port()));
        EXPECT_FALSE(start->isEnabled());
        EXPECT_TRUE(stop->isEnabled());
        EXPECT_EQ("Quorvis is running. Connected clients: 0.", text->text().toStdString());
    });
}

TEST(StatusPage, AShortReplyShowsItsHeadersCountWithTheNoteHereAndItsRecordsOnTheClientsPage)
{
    RegisterGuiControls();
    TestSupport::HostileServer server;
    PanelTest::StoreServer(server.AddressText());
    const std::string kRunning = "Quorvis is running. Connected clients: ";
    const struct
    {
        const char* count;
        std::string status; // the sentence's start
        std::string note;   // the clients page's note's start; empty: no note
        int rows;
    } rows[] = {
        {"3", kRunning + "3.", "", 3},
        // The header counts ten, three records come: the header's count with the note
        // here, the three listed there with the same note.
        {"10", kRunning + "10.\n3 of 10 clients listed.\nClient records were lost on the way",
         "3 of 10 clients listed.\nClient records were lost on the way", 3},
        {"3", kRunning + "3.", "", 3},
        {"4", kRunning + "4.\n3 of 4 clients listed.\nClient records were lost on the way",
         "3 of 4 clients listed.\nClient records were lost on the way", 3},
        // Counts past 32 bits or below 0 are refused whole: never shown, never negative;
        // the rows stay, and say so.
        {"4294967297", "Quorvis is not responding.\n",
         "The clients could not be read again; the rows are those last read.\nThe server's status header is "
         "unreadable",
         3},
        {"-7", "Quorvis is not responding.\n",
         "The clients could not be read again; the rows are those last read.\nThe server's status header is "
         "unreadable",
         3},
        {"3", kRunning + "3.", "", 3},
    };
    PanelTest::RunPanel([&](QVControlPanelApp& panel) {
        QVControlPanelWindow* window = panel.GetMainWindow();
        ASSERT_TRUE(window && window->GetStatusPage());
        auto* clients = dynamic_cast<QVClientsPropertySheetPage*>(window->GetSheet()->GetPages()->GetAt(kClientsTab));
        ASSERT_TRUE(clients && clients->GetTable());
        auto* text =
            Find<QLabel>(GetQWidget(window->GetStatusPage()), QVStatusPropertySheetPage::IDC_SERVER_STATUS_STATIC);
        auto* note = Find<QLabel>(GetQWidget(clients), QVClientsPropertySheetPage::IDC_CLIENTS_NOTE_STATIC);
        ASSERT_TRUE(text && note);
        for (const auto& row : rows)
        {
            SCOPED_TRACE(row.count);
            server.StatusCount(row.count);
            panel.GetManager()->Refresh(kShortReplySeconds);
            window->GetStatusPage()->UpdateAll();
            const std::string shown = text->text().toStdString();
            EXPECT_EQ(0u, shown.rfind(row.status, 0)) << shown;
            EXPECT_EQ(std::string::npos, shown.find("clients: -")) << shown;
            clients->Refresh();
            EXPECT_EQ(row.note.empty(), note->isHidden());
            EXPECT_EQ(0u, note->text().toStdString().rfind(row.note, 0)) << note->text().toStdString();
            EXPECT_EQ(row.rows, clients->GetTable()->GetRowCount());
            if (row.count == std::string("10"))
            {
                GetQWidget(window)->findChild<QTabWidget*>()->setCurrentIndex(kClientsTab);
                PanelTest::SaveScreenshot(GetQWidget(window), "ControlPanel-clients-short-reply");
            }
        }
    });
}

// At the window's smallest size a state of two lines (the sentence and its reason)
// shows whole: nothing of it is cut off.
TEST(StatusPage, ATwoLineStateShowsWholeAtTheSmallestWindow)
{
    RegisterGuiControls();
    TestSupport::FakeQuorvisServer server;
    PanelTest::AnswerStatusAs(server, 4000, SERVER_RUNNING);
    PanelTest::StoreServer(server.AddressText());
    TestSupport::AlertResponder alerts;
    alerts.AnswerWith("OK");
    PanelTest::RunPanel([&](QVControlPanelApp& panel) {
        QWidget* window = GetQWidget(panel.GetMainWindow());
        window->resize(window->minimumSize());
        panel.GetManager()->Refresh(kReplySeconds);
        panel.GetMainWindow()->GetStatusPage()->UpdateAll();
        TestSupport::PumpEventsUntil([] { return false; }, 200);
        QWidget* page = GetQWidget(panel.GetMainWindow()->GetStatusPage());
        auto* text = Find<QLabel>(page, QVStatusPropertySheetPage::IDC_SERVER_STATUS_STATIC);
        ASSERT_TRUE(text);
        ASSERT_EQ(2, text->text().count('\n') + 1) << text->text().toStdString();
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
        // Within what the window shows.
        const QRect shown(text->mapTo(window, QPoint(0, 0)), text->size());
        EXPECT_TRUE(window->rect().contains(shown)) << shown.bottom() << " > " << window->height();
        PanelTest::SaveScreenshot(window, "ControlPanel-status-two-lines-smallest");
    });
}

TEST(StatusPage, WithTheServerPausedStopLeavesTheWindowFreeSaysItWaitsThenWhyItFailed)
{
    RegisterGuiControls();
    TestSupport::QuorvisServerRunner server(QUORVIS_BINARY);
    ASSERT_TRUE(server.Start());
    PanelTest::StoreServer(PanelTest::LoopbackAddress(server.Port()));
    TestSupport::AlertResponder alerts;
    PanelTest::RunPanel([&](QVControlPanelApp& panel) {
        QWidget* page = GetQWidget(panel.GetMainWindow()->GetStatusPage());
        auto* text = Find<QLabel>(page, QVStatusPropertySheetPage::IDC_SERVER_STATUS_STATIC);
        auto* start = Find<QPushButton>(page, QVStatusPropertySheetPage::IDC_START_SERVER_BUTTON);
        auto* stop = Find<QPushButton>(page, QVStatusPropertySheetPage::IDC_STOP_SERVER_BUTTON);
        ASSERT_TRUE(text && start && stop && stop->isEnabled());
        ASSERT_TRUE(server.Signal(SIGSTOP));
        TestSupport::StandardErrorCapture standardError;
        alerts.AnswerWith("OK");

        EXPECT_TRUE(
            PanelTest::StaysFreeWhile([&] { stop->click(); }, [&] { return text->text() == "Stopping Quorvis..."; }));
        EXPECT_EQ("Stopping Quorvis...", text->text().toStdString());
        EXPECT_FALSE(start->isEnabled());
        EXPECT_FALSE(stop->isEnabled());
        PanelTest::SaveScreenshot(GetQWidget(panel.GetMainWindow()), "ControlPanel-status-stopping");

        ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return !alerts.Lines().empty(); }, kFailureWaitMs));
        const std::string alert = alerts.Lines()[0];
        const std::string why = "No answer from 127.0.0.1:" + std::to_string(server.Port()) + " within ";
        // No answer is no failure: the server may still stop when it goes on.
        const std::string noAnswer = "Stop: no answer within 5 s; the Quorvis may still carry it out.\n";
        EXPECT_NE(std::string::npos, alert.find("|" + noAnswer)) << alert;
        EXPECT_NE(std::string::npos, alert.find(why)) << alert;
        EXPECT_EQ(std::string::npos, alert.find("could not")) << alert;
        const std::string written = standardError.Text();
        EXPECT_NE(std::string::npos, written.find(noAnswer)) << written;
        EXPECT_NE(std::string::npos, written.find(why)) << written;
        // What the page read after its request: nothing answered.
        EXPECT_EQ(0u, text->text().toStdString().rfind("Quorvis is not responding.", 0)) << text->text().toStdString();
        // It goes on and carries the stop out; the page reads it again and shows so.
        EXPECT_TRUE(server.Signal(SIGCONT));
        EXPECT_TRUE(TestSupport::PumpEventsUntil(
            [&] { return text->text().startsWith("Quorvis is in configuration mode."); }, kFailureWaitMs))
            << text->text().toStdString();
    });
}
