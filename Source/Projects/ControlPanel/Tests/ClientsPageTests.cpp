// The clients page in the running panel against the real server: joined copies appear
// as rows, get the message sent to them and are closed in one request; a reload that
// gives an id to another copy shows that copy's own names; a paused server that Send
// and Close wait for without holding the window. And how selections are cut into
// requests that each fit one datagram.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Controls/TableViewControl.h"
#include "Gui/Windows/Composite/TabsPropertySheetWindow.h"
#include "Gui/Windows/PropertySheetPageList.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/QVClientOperations.h"
#include "Projects/ControlPanel/QVClientsPropertySheetPage.h"
#include "Projects/ControlPanel/QVClientsTableModel.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/SendMessageDialog.h"
#include "Projects/ControlPanel/Tests/PanelDialogSupport.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QuorvisClient.h"
#include "Protocol/QuorvisManager.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Protocol/SerialiseMessage.h"
#include "TestSupport/Gui/PumpEvents.h"
#include "TestSupport/HostileServer.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/RawUdpPeer.h"
#include "TestSupport/StandardErrorCapture.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using TestSupport::Control;

namespace {

const int kReplySeconds = 5;
// A joining copy reads at most this many messages (polls may come first) for its reply.
const int kMaxMessages = 10;
const int kClientsTab = 3;
const char kKickLogLine[] = "Received management kick request";
const char kRestartingLine[] = "Restarting server";
// A request to a paused server waits out its reply time (and a close, the status read's).
const int kFailureWaitMs = 60000;

class RecordingCallback : public QuorvisClientCallback
{
public:
    void OnWarning(const AnsiString& text) override { warnings.push_back(text.c_str()); }
    std::vector<std::string> warnings;
};

struct JoinedCopy
{
    RecordingCallback callback;
    std::unique_ptr<QuorvisClient> client;
};

// A copy of the program with that computer name, joined to the server.
std::unique_ptr<JoinedCopy> Join(uint16_t port, const std::string& uniqueId, const std::string& computerName)
{
    auto copy = std::make_unique<JoinedCopy>();
    copy->client = std::make_unique<QuorvisClient>(&copy->callback, QVServerAddress("127.0.0.1", port), "7.1", uniqueId,
                                                   QVProtocol::kProtocolVersion);
    copy->client->SetComputerName(computerName);
    EXPECT_FALSE(copy->client->SendAlive().IsError());
    for (int i = 0; i < kMaxMessages && copy->client->GetClientId() <= 0; ++i)
        copy->client->ProcessNextMessage(kReplySeconds);
    EXPECT_GT(copy->client->GetClientId(), 0);
    return copy;
}

// Reads the copy's messages until a warning came or none is left.
std::vector<std::string> WarningsOf(JoinedCopy& copy)
{
    for (int i = 0; i < kMaxMessages && copy.callback.warnings.empty(); ++i)
        copy.client->ProcessNextMessage(kReplySeconds);
    return copy.callback.warnings;
}

// A program copy that joins with these names from a loopback address of its own (the
// server writes an add request's line once per address and minute): its client id, 0
// when no reply came.
int JoinRaw(TestSupport::RawUdpPeer& peer, uint16_t port, const std::string& machineId, const std::string& computer,
            const std::string& user)
{
    std::vector<std::string> start = TestSupport::SessionStartMessage("uid-" + machineId);
    const size_t kMachineId = 6, kComputer = 7, kUser = 8;
    start[kMachineId] = machineId;
    start[kComputer] = computer;
    start[kUser] = user;
    const std::vector<std::string> reply =
        peer.Ask(start, TestSupport::UdpEndpoint{"127.0.0.1", port}, QVTag::SessionReply, kReplySeconds * 1000);
    return reply.size() > 1 ? std::atoi(reply[1].c_str()) : 0;
}

int CountLogLines(const char* text)
{
    const std::vector<std::string> lines = TestSupport::QuorvisServerRunner::LogLines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& line) { return line.find(text) != line.npos; }));
}

class ClientsPageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGuiControls();
        ASSERT_TRUE(m_Server.Start());
        PanelTest::StoreServer(PanelTest::LoopbackAddress(m_Server.Port()));
    }

    // Runs the panel with its Clients tab shown; the test gets the page.
    void RunOnPage(const std::function<void(QVControlPanelApp&, QVClientsPropertySheetPage&)>& test)
    {
        PanelTest::RunPanel([&](QVControlPanelApp& panel) {
            QWidget* window = GetQWidget(panel.GetMainWindow());
            ASSERT_TRUE(window);
            auto* tabs = window->findChild<QTabWidget*>();
            ASSERT_TRUE(tabs);
            tabs->setCurrentIndex(kClientsTab);
            auto* page = dynamic_cast<QVClientsPropertySheetPage*>(
                panel.GetMainWindow()->GetSheet()->GetPages()->GetAt(kClientsTab));
            ASSERT_TRUE(page && page->GetTable());
            m_Window = window;
            m_Page = page;
            test(panel, *page);
            m_Page = nullptr;
        });
    }

    // The cell's text as the view shows it, by the row's display position.
    static std::string Cell(QVClientsPropertySheetPage& page, int position, int column)
    {
        QAbstractItemModel* model = page.GetTable()->GetQTableView()->model();
        return model->data(model->index(position, column)).toString().toStdString();
    }

    // A fresh snapshot for the panel's manager, then the page's Refresh button.
    void RefreshNow(QVControlPanelApp& panel, QVClientsPropertySheetPage& page)
    {
        panel.GetManager()->Refresh(kReplySeconds);
        Button(page, QVClientsPropertySheetPage::IDC_REFRESH_CLIENTS_BUTTON)->click();
    }

    // The restarts the server's standard output told.
    size_t Restarts() const
    {
        const std::string out = m_Server.Stdout();
        size_t count = 0;
        for (size_t at = out.find(kRestartingLine); at != std::string::npos; at = out.find(kRestartingLine, at + 1))
            ++count;
        return count;
    }

    static QPushButton* Button(QVClientsPropertySheetPage& page, int id)
    {
        return qobject_cast<QPushButton*>(Control::Id(id).FindIn(GetQWidget(&page)));
    }

    // The page's request has come back.
    static void WaitForRequest(QVClientsPropertySheetPage& page)
    {
        ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return !page.IsWaiting(); }));
    }

    static std::string Note(QVClientsPropertySheetPage& page)
    {
        auto* note = qobject_cast<QLabel*>(
            Control::Id(QVClientsPropertySheetPage::IDC_CLIENTS_NOTE_STATIC).FindIn(GetQWidget(&page)));
        return note && !note->isHidden() ? note->text().toStdString() : std::string();
    }

    static void SelectAll(QVClientsPropertySheetPage& page)
    {
        std::vector<int> rowIds;
        page.GetTable()->GetRowIdsInViewOrder(rowIds);
        page.GetTable()->SelectRows(rowIds);
    }

    TestSupport::QuorvisServerRunner m_Server{QUORVIS_BINARY};
    TestSupport::DialogResponder m_Dialogs;
    TestSupport::AlertResponder m_Alerts;
    QWidget* m_Window = nullptr;
    QVClientsPropertySheetPage* m_Page = nullptr;
};

} // namespace

TEST_F(ClientsPageTest, JoinedCopiesGetTheMessageAndAreClosedInOneRequest)
{
    std::unique_ptr<JoinedCopy> first = Join(m_Server.Port(), "first", "<b>Lab 1</b>");
    std::unique_ptr<JoinedCopy> second = Join(m_Server.Port(), "second", "Lab 2");
    RunOnPage([&](QVControlPanelApp& panel, QVClientsPropertySheetPage& page) {
        RefreshNow(panel, page);
        ASSERT_EQ(2, page.GetTable()->GetRowCount());
        EXPECT_EQ("127.0.0.1", Cell(page, 0, 0));
        EXPECT_EQ(std::to_string(first->client->GetClientId()), Cell(page, 0, 1));
        // Names from the network stay plain text.
        EXPECT_EQ("<b>Lab 1</b>", Cell(page, 0, 3));
        EXPECT_EQ("Lab 2", Cell(page, 1, 3));
        EXPECT_FALSE(Button(page, QVClientsPropertySheetPage::IDC_SEND_MESSAGE_BUTTON)->isEnabled());
        EXPECT_FALSE(Button(page, QVClientsPropertySheetPage::IDC_CLOSE_CLIENTS_BUTTON)->isEnabled());

        SelectAll(page);
        EXPECT_TRUE(Button(page, QVClientsPropertySheetPage::IDC_SEND_MESSAGE_BUTTON)->isEnabled());
        EXPECT_TRUE(Button(page, QVClientsPropertySheetPage::IDC_CLOSE_CLIENTS_BUTTON)->isEnabled());
        PanelTest::SaveScreenshot(m_Window, "ControlPanel-clients");

        const std::string message = "Grüße: save <i>now</i>";
        m_Dialogs.Answer()
            .SetText(Control::Id(SendMessageDialog::IDC_MESSAGE_EDIT), QString::fromStdString(message))
            .Click(Control::Text("OK"));
        Button(page, QVClientsPropertySheetPage::IDC_SEND_MESSAGE_BUTTON)->click();
        WaitForRequest(page);
        EXPECT_EQ(std::vector<std::string>{message}, WarningsOf(*first));
        EXPECT_EQ(std::vector<std::string>{message}, WarningsOf(*second));
        EXPECT_TRUE(m_Alerts.Lines().empty());

        // A message that cannot fit one datagram is not sent, and the page says so.
        m_Dialogs.Answer()
            .SetText(Control::Id(SendMessageDialog::IDC_MESSAGE_EDIT), QString(QVProtocol::kMaxDatagramBytes, 'x'))
            .Click(Control::Text("OK"));
        m_Alerts.AnswerWith("OK");
        Button(page, QVClientsPropertySheetPage::IDC_SEND_MESSAGE_BUTTON)->click();
        WaitForRequest(page);
        ASSERT_EQ(1u, m_Alerts.Lines().size());
        // The action, the table's sentence, then why: the request's length beside the datagram's limit.
        EXPECT_NE(std::string::npos,
                  m_Alerts.Lines()[0].find("|The message could not be sent to the selected clients.\nThe request "
                                           "could not be sent to the Quorvis. E309\nThe request is 41"))
            << m_Alerts.Lines()[0];
        EXPECT_NE(std::string::npos,
                  m_Alerts.Lines()[0].find(" bytes long; one datagram carries at most 4096 bytes|OK"))
            << m_Alerts.Lines()[0];

        // Another manager closes one of them while the table still lists it: the message
        // reaches the other, and the page says what happened.
        QuorvisManagerClient other(QVServerAddress("127.0.0.1", m_Server.Port()));
        ASSERT_FALSE(other.CloseClients({std::to_string(second->client->GetClientId())}).IsError());
        ASSERT_EQ(2, page.GetTable()->GetRowCount());
        m_Dialogs.Answer()
            .SetText(Control::Id(SendMessageDialog::IDC_MESSAGE_EDIT), "Again")
            .Click(Control::Text("OK"));
        m_Alerts.AnswerWith("OK");
        Button(page, QVClientsPropertySheetPage::IDC_SEND_MESSAGE_BUTTON)->click();
        WaitForRequest(page);
        ASSERT_EQ(2u, m_Alerts.Lines().size());
        EXPECT_NE(std::string::npos, m_Alerts.Lines()[1].find("|The message reached 1 of the 2 selected clients: the "
                                                              "others are no longer connected to the Quorvis.|OK"))
            << m_Alerts.Lines()[1];

        const int kicksBefore = CountLogLines(kKickLogLine);
        SelectAll(page);
        Button(page, QVClientsPropertySheetPage::IDC_CLOSE_CLIENTS_BUTTON)->click();
        EXPECT_EQ(0, page.GetTable()->GetRowCount());
        EXPECT_FALSE(Button(page, QVClientsPropertySheetPage::IDC_CLOSE_CLIENTS_BUTTON)->isEnabled());
        WaitForRequest(page);
        // What the page read after its request: the server has none left.
        EXPECT_EQ(0, page.GetTable()->GetRowCount());
        RefreshNow(panel, page);
        EXPECT_EQ(0, page.GetTable()->GetRowCount());
        QVServerStatus status;
        panel.GetManager()->GetStatus(status);
        EXPECT_TRUE(status.m_Clients.empty());
        EXPECT_EQ(kicksBefore + 1, CountLogLines(kKickLogLine));
    });
}

TEST_F(ClientsPageTest, AfterAReloadAReusedIdShowsItsOwnCopysNames)
{
    // The page tells a restart by an uptime below the last it merged: the new server's
    // uptime at the refresh must stay below the one the old server reached, which takes
    // a restart, a join and a refresh within the old server's age. A machine slower than
    // that shows the restart unseen, as the page promises (the row keeps the texts of its
    // first sight); the reload is then tried again over a server left running twice as
    // long, until the page saw one.
    const int kOldestSeconds = 16;
    std::vector<std::unique_ptr<JoinedCopy>> copies;
    const auto name = [](size_t copy) { return "Copy " + std::to_string(copy); };
    copies.push_back(Join(m_Server.Port(), "copy0", name(0)));
    const int reusedId = copies.back()->client->GetClientId();
    RunOnPage([&](QVControlPanelApp& panel, QVClientsPropertySheetPage& page) {
        const QVClientsTableModel& model = page.GetModel();
        // The panel's watch may have caught a restart midway and told the page the
        // server stopped: a refresh counts once the page hears it runs again.
        const auto refresh = [&] {
            EXPECT_TRUE(
                TestSupport::PumpEventsUntil([&] { return panel.GetMainWindow()->IsRunning(); }, kFailureWaitMs));
            RefreshNow(panel, page);
        };
        // The copy whose texts the row shows: the one it was made for.
        size_t rowCopy = 0;
        bool seen = false;
        for (int age = 1; !seen && age <= kOldestSeconds; age *= 2)
        {
            SCOPED_TRACE("a server " + std::to_string(age) + " s old");
            ASSERT_TRUE(TestSupport::PumpEventsUntil(
                [&] {
                    refresh();
                    return model.GetLastUptime() >= age;
                },
                kFailureWaitMs));
            ASSERT_EQ(1, page.GetTable()->GetRowCount());
            EXPECT_EQ(name(rowCopy), Cell(page, 0, 3));
            const int oldRowId = page.GetTable()->GetRowIdAt(0);
            const int32_t oldUptime = model.GetLastUptime();

            ASSERT_FALSE(panel.GetManager()->GetClient()->RestartServer().IsError());
            // Nothing acknowledges a restart, and the old server answers pings until it
            // gets to the request: its last line comes after it closed its socket, so
            // every answer after the line is the new server's.
            ASSERT_TRUE(TestSupport::WaitUntil([&] { return Restarts() == copies.size(); },
                                               TestSupport::QuorvisServerRunner::kStartTimeoutMs));
            ASSERT_TRUE(m_Server.WaitServing());
            copies.push_back(Join(m_Server.Port(), "copy" + std::to_string(copies.size()), name(copies.size())));
            ASSERT_EQ(reusedId, copies.back()->client->GetClientId());
            refresh();
            ASSERT_EQ(1, page.GetTable()->GetRowCount());
            // A restart seen drops every row first. Unseen, the row stays unless a refresh
            // between (the page's timer) found the id unlisted; a row is new with its copy.
            seen = model.GetLastUptime() < oldUptime;
            const bool newRow = oldRowId != page.GetTable()->GetRowIdAt(0);
            if (newRow)
                rowCopy = copies.size() - 1;
            EXPECT_EQ(name(rowCopy), Cell(page, 0, 3));
            EXPECT_TRUE(newRow || !seen);
        }
        EXPECT_TRUE(seen);
        EXPECT_TRUE(m_Alerts.Lines().empty());
    });
}

// Names that could pass for other text are shown as the server's log writes them; a
// 4,000-byte name as the server keeps it; 13 clients sorted by id in numeric order.
TEST_F(ClientsPageTest, HostileNamesAreShownAsTheLogWritesThemAndIdsSortAsNumbers)
{
    const std::string longAscii(4000, 'x');
    std::string longWide;
    for (int i = 0; i < 2000; ++i)
        longWide += "\xC3\xBC"; // ü, two bytes
    const struct
    {
        std::string computer, user;
        // What the Machine name and User name cells show; empty: the names themselves.
        std::string shownComputer, shownUser;
    } names[] = {
        {"Lab\n1", "ann", "Lab\\x0A1", ""},
        {"\x1B[31mRed", "bob\r", "\\x1B[31mRed", "bob\\x0D"},
        {"C1\xC2\x85next", "csi\xC2\x9B", "C1\\u0085next", "csi\\u009B"},
        {"\xE2\x80\xAE"
         "exe.txt",
         "iso\xE2\x81\xA6x\xE2\x81\xA9", "\\u202Eexe.txt", "iso\\u2066x\\u2069"},
        {"tab\there", "del\x7F", "tab\\x09here", "del\\x7F"},
        {"bad\xFF"
         "byte",
         "plain",
         "bad\xEF\xBF\xBD"
         "byte",
         ""},
        // Kept by the server: its first 255 bytes, cut between characters.
        {longAscii, "long", longAscii.substr(0, 255), ""},
        {"wide", longWide, "", longWide.substr(0, 254)},
        {"pc9", "u9", "", ""},
        {"pc10", "u10", "", ""},
        {"pc11", "u11", "", ""},
        {"pc12", "u12", "", ""},
        {"pc13", "u13", "", ""},
    };
    const size_t kLoggedNames = 6;
    std::vector<std::unique_ptr<TestSupport::RawUdpPeer>> peers;
    std::vector<int> ids;
    for (size_t i = 0; i < std::size(names); ++i)
    {
        peers.push_back(std::make_unique<TestSupport::RawUdpPeer>("127.0.0." + std::to_string(2 + i)));
        ids.push_back(
            JoinRaw(*peers.back(), m_Server.Port(), "mid-" + std::to_string(i), names[i].computer, names[i].user));
        ASSERT_GT(ids.back(), 0) << i;
    }
    RunOnPage([&](QVControlPanelApp& panel, QVClientsPropertySheetPage& page) {
        RefreshNow(panel, page);
        ASSERT_EQ(static_cast<int>(std::size(names)), page.GetTable()->GetRowCount());
        QTableView* view = page.GetTable()->GetQTableView();
        view->sortByColumn(1, Qt::AscendingOrder);
        QApplication::sendPostedEvents();
        std::vector<int> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        for (size_t row = 0; row < sorted.size(); ++row)
            EXPECT_EQ(std::to_string(sorted[row]), Cell(page, static_cast<int>(row), 1)) << row;
        PanelTest::SaveScreenshot(m_Window, "ControlPanel-clients-sorted-by-id");

        const std::vector<std::string> log = TestSupport::QuorvisServerRunner::LogLines();
        for (size_t i = 0; i < std::size(names); ++i)
        {
            SCOPED_TRACE(i);
            const int row = static_cast<int>(std::find(sorted.begin(), sorted.end(), ids[i]) - sorted.begin());
            const std::string computer = Cell(page, row, 3);
            const std::string user = Cell(page, row, 2);
            EXPECT_EQ(names[i].shownComputer.empty() ? names[i].computer : names[i].shownComputer, computer);
            EXPECT_EQ(names[i].shownUser.empty() ? names[i].user : names[i].shownUser, user);
            if (i >= kLoggedNames)
                continue;
            // The server's own line of the add request writes the names alike.
            const std::string logged =
                "machineID: mid-" + std::to_string(i) + ", comp: " + computer + ", user: " + user;
            EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
                return line.size() >= logged.size() &&
                       line.compare(line.size() - logged.size(), logged.size(), logged) == 0;
            })) << logged;
        }
        EXPECT_TRUE(m_Alerts.Lines().empty());
    });
}

TEST_F(ClientsPageTest, WithTheServerPausedSendAndCloseLeaveTheWindowFreeSayTheyWaitThenThatNoAnswerCame)
{
    std::unique_ptr<JoinedCopy> copy = Join(m_Server.Port(), "paused", "Lab");
    // The send starts as its dialog ends: the probe is posted with the OK.
    std::unique_ptr<PanelTest::FreeThreadProbe> probe;
    const struct
    {
        int button;
        std::function<void()> prepare;
        const char* waiting;
        const char* failed;
    } actions[] = {
        {QVClientsPropertySheetPage::IDC_SEND_MESSAGE_BUTTON,
         [&] {
             m_Dialogs.Answer()
                 .SetText(Control::Id(SendMessageDialog::IDC_MESSAGE_EDIT), "Save your work")
                 .Run([&](QWidget* modal) {
                     qobject_cast<QAbstractButton*>(Control::Text("OK").FindIn(modal))->click();
                     probe = std::make_unique<PanelTest::FreeThreadProbe>(
                         [&] { return Note(*m_Page) == "Sending the message..."; });
                 });
         },
         "Sending the message...", "Send Message: no answer within 5 s; the Quorvis may still carry it out.\n"},
        {QVClientsPropertySheetPage::IDC_CLOSE_CLIENTS_BUTTON,
         [&] {
             probe = std::make_unique<PanelTest::FreeThreadProbe>(
                 [&] { return Note(*m_Page) == "Closing the selected clients..."; });
         },
         "Closing the selected clients...",
         "Close Selected Clients: no answer within 5 s; the Quorvis may still carry it out.\n"},
    };
    const std::string why = "No answer from 127.0.0.1:" + std::to_string(m_Server.Port()) + " within ";
    for (const auto& action : actions)
    {
        SCOPED_TRACE(action.waiting);
        // A panel each: the server paused before the monitor's first refresh reads it
        // so, while the page still takes it as running.
        RunOnPage([&](QVControlPanelApp& panel, QVClientsPropertySheetPage& page) {
            RefreshNow(panel, page);
            ASSERT_EQ(1, page.GetTable()->GetRowCount());
            SelectAll(page);
            ASSERT_TRUE(m_Server.Signal(SIGSTOP));
            TestSupport::StandardErrorCapture standardError;
            const size_t alertsBefore = m_Alerts.Lines().size();
            m_Alerts.AnswerWith("OK");
            action.prepare();
            Button(page, action.button)->click();
            ASSERT_TRUE(probe);
            EXPECT_TRUE(probe->WasFree());
            EXPECT_EQ(action.waiting, Note(page));
            EXPECT_FALSE(Button(page, QVClientsPropertySheetPage::IDC_SEND_MESSAGE_BUTTON)->isEnabled());
            EXPECT_FALSE(Button(page, QVClientsPropertySheetPage::IDC_CLOSE_CLIENTS_BUTTON)->isEnabled());
            if (action.button == QVClientsPropertySheetPage::IDC_SEND_MESSAGE_BUTTON)
                PanelTest::SaveScreenshot(m_Window, "ControlPanel-clients-sending");
            ASSERT_TRUE(
                TestSupport::PumpEventsUntil([&] { return m_Alerts.Lines().size() > alertsBefore; }, kFailureWaitMs));
            const std::string alert = m_Alerts.Lines().back();
            EXPECT_NE(std::string::npos, alert.find(std::string("|") + action.failed)) << alert;
            EXPECT_NE(std::string::npos, alert.find(why)) << alert;
            // The wait is over; a refresh of the paused server meanwhile says the rows are
            // those last read.
            EXPECT_TRUE(Note(page).empty() || Note(page).rfind("The clients could not be read again", 0) == 0)
                << Note(page);
            const std::string written = standardError.Text();
            EXPECT_NE(std::string::npos, written.find(action.failed)) << written;
            EXPECT_NE(std::string::npos, written.find(why)) << written;
            EXPECT_TRUE(m_Server.Signal(SIGCONT));
        });
        probe.reset();
        m_Alerts.ForgetPendingAnswers();
    }
}

// The other server gives its clients the ids the first gave its own: a row kept from the
// first would show its names for another client.
TEST_F(ClientsPageTest, AnotherManagedServerEmptiesTheTableAndDropsTheRequestUnderWay)
{
    std::unique_ptr<JoinedCopy> first = Join(m_Server.Port(), "first", "Lab A1");
    std::unique_ptr<JoinedCopy> second = Join(m_Server.Port(), "second", "Lab A2");
    TestSupport::HostileServer other;
    for (size_t i = 0; i < other.StatusClients().size(); ++i)
        other.StatusClients()[i].computerName = "Lab B" + std::to_string(i + 1);
    RunOnPage([&](QVControlPanelApp& panel, QVClientsPropertySheetPage& page) {
        RefreshNow(panel, page);
        ASSERT_EQ(2, page.GetTable()->GetRowCount());
        page.GetTable()->SelectRows({page.GetTable()->GetRowIdAt(0)});
        // A close that the paused server leaves waiting.
        ASSERT_TRUE(m_Server.Signal(SIGSTOP));
        Button(page, QVClientsPropertySheetPage::IDC_CLOSE_CLIENTS_BUTTON)->click();
        ASSERT_TRUE(page.IsWaiting());
        ASSERT_EQ(1, page.GetTable()->GetRowCount());

        ASSERT_TRUE(PanelTest::SwitchServer(panel, other.AddressText()));
        EXPECT_FALSE(page.IsWaiting());
        EXPECT_EQ("", Note(page));
        ASSERT_EQ(static_cast<int>(other.StatusClients().size()), page.GetTable()->GetRowCount());
        for (int row = 0; row < page.GetTable()->GetRowCount(); ++row)
            EXPECT_EQ("Lab B" + std::to_string(row + 1), Cell(page, row, 3)) << row;
        EXPECT_TRUE(m_Server.Signal(SIGCONT));
    });
    // The dropped close never reports.
    EXPECT_TRUE(m_Alerts.Lines().empty());
}

TEST(ClientSelectors, RunsOfWholeIdsEachFitOneDatagram)
{
    std::vector<std::string> manyIds;
    for (int id = 100000; id < 101500; ++id)
        manyIds.push_back(std::to_string(id));
    const std::string longMessage(4070, 'm');
    const std::string tooLongMessage(QVProtocol::kMaxDatagramBytes, 'm');
    const struct
    {
        const char* name;
        const char* tag;
        std::vector<std::string> leading;
        std::vector<std::string> selectors;
        size_t runs;
    } cases[] = {
        {"none", QVTag::CloseClientsRequest, {}, {}, 0},
        {"two", QVTag::CloseClientsRequest, {}, {"1", "2"}, 1},
        {"1500 ids", QVTag::CloseClientsRequest, {}, manyIds, 3},
        {"long message", QVTag::WarnClientsRequest, {longMessage}, {"1", "22", "333", "4444"}, 3},
        {"message too long", QVTag::WarnClientsRequest, {tooLongMessage}, {"1", "2"}, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<std::vector<std::string>> runs = SplitSelectorsToFit(c.tag, c.leading, c.selectors);
        EXPECT_EQ(c.runs, runs.size());
        std::vector<std::string> joined;
        for (size_t i = 0; i < runs.size(); ++i)
        {
            ASSERT_FALSE(runs[i].empty());
            joined.insert(joined.end(), runs[i].begin(), runs[i].end());
            std::vector<std::string> arguments = c.leading;
            arguments.insert(arguments.end(), runs[i].begin(), runs[i].end());
            const bool fits = FitsInDatagram(PackMessage(nullptr, 0, c.tag, arguments));
            EXPECT_TRUE(fits || runs[i].size() == 1);
            // Each run but the last is as long as it can be: its next selector would not fit.
            if (fits && i + 1 < runs.size())
            {
                arguments.push_back(runs[i + 1].front());
                EXPECT_FALSE(FitsInDatagram(PackMessage(nullptr, 0, c.tag, arguments)));
            }
        }
        EXPECT_EQ(c.selectors, joined);
    }
}
