// The clients page in the running panel against the real server: joined copies appear
// as rows, get the message sent to them and are closed in one request; a reload that
// gives an id to another copy shows that copy's own names. And how selections are cut
// into requests that each fit one datagram.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Controls/TableViewControl.h"
#include "Gui/Windows/Composite/TabsPropertySheetWindow.h"
#include "Gui/Windows/PropertySheetPageList.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/QVClientOperations.h"
#include "Projects/ControlPanel/QVClientsPropertySheetPage.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/SendMessageDialog.h"
#include "Projects/ControlPanel/Tests/PanelDialogSupport.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QuorvisClient.h"
#include "Protocol/QuorvisManager.h"
#include "Protocol/SerialiseMessage.h"
#include "TestSupport/QuorvisServerRunner.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <gtest/gtest.h>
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
    copy->client =
        std::make_unique<QuorvisClient>(&copy->callback, QVServerAddress("127.0.0.1", port), "7.1", uniqueId, 5000);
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
            test(panel, *page);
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

    static QPushButton* Button(QVClientsPropertySheetPage& page, int id)
    {
        return qobject_cast<QPushButton*>(Control::Id(id).FindIn(GetQWidget(&page)));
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
        EXPECT_EQ(std::vector<std::string>{message}, WarningsOf(*first));
        EXPECT_EQ(std::vector<std::string>{message}, WarningsOf(*second));
        EXPECT_TRUE(m_Alerts.Lines().empty());

        // A message that cannot fit one datagram is not sent, and the page says so.
        m_Dialogs.Answer()
            .SetText(Control::Id(SendMessageDialog::IDC_MESSAGE_EDIT), QString(QVProtocol::kMaxDatagramBytes, 'x'))
            .Click(Control::Text("OK"));
        m_Alerts.AnswerWith("OK");
        Button(page, QVClientsPropertySheetPage::IDC_SEND_MESSAGE_BUTTON)->click();
        ASSERT_EQ(1u, m_Alerts.Lines().size());
        // The table's sentence, then why: the request's length beside the datagram's limit.
        EXPECT_NE(std::string::npos, m_Alerts.Lines()[0].find("|An error occured while communicating with the "
                                                              "client. E309\nThe request is 41"))
            << m_Alerts.Lines()[0];
        EXPECT_NE(std::string::npos,
                  m_Alerts.Lines()[0].find(" bytes long; one datagram carries at most 4096 bytes|OK"))
            << m_Alerts.Lines()[0];

        const int kicksBefore = CountLogLines(kKickLogLine);
        Button(page, QVClientsPropertySheetPage::IDC_CLOSE_CLIENTS_BUTTON)->click();
        EXPECT_EQ(0, page.GetTable()->GetRowCount());
        EXPECT_FALSE(Button(page, QVClientsPropertySheetPage::IDC_CLOSE_CLIENTS_BUTTON)->isEnabled());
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
    std::unique_ptr<JoinedCopy> before = Join(m_Server.Port(), "before", "Before reload");
    const int reusedId = before->client->GetClientId();
    RunOnPage([&](QVControlPanelApp& panel, QVClientsPropertySheetPage& page) {
        // The restart shows as an uptime lower than the last one seen.
        QVServerStatus status;
        do
        {
            RefreshNow(panel, page);
            panel.GetManager()->GetStatus(status);
        } while (status.m_Valid && status.m_Uptime < 1);
        ASSERT_EQ(1, page.GetTable()->GetRowCount());
        EXPECT_EQ("Before reload", Cell(page, 0, 3));
        const int oldRowId = page.GetTable()->GetRowIdAt(0);

        ASSERT_FALSE(panel.GetManager()->GetClient()->RestartServer().IsError());
        ASSERT_TRUE(m_Server.WaitServing());
        std::unique_ptr<JoinedCopy> after = Join(m_Server.Port(), "after", "After reload");
        ASSERT_EQ(reusedId, after->client->GetClientId());
        RefreshNow(panel, page);
        ASSERT_EQ(1, page.GetTable()->GetRowCount());
        EXPECT_EQ("After reload", Cell(page, 0, 3));
        EXPECT_NE(oldRowId, page.GetTable()->GetRowIdAt(0));
        EXPECT_TRUE(m_Alerts.Lines().empty());
    });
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
