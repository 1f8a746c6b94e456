// Find: discovery on the loopback broadcast address towards the real server's free port
// (never the default target), and the switch to the server the user picks.
#include "Gui/Windows/GuiWindow.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/QVServerFinder.h"
#include "Projects/ControlPanel/QVStatusPropertySheetPage.h"
#include "Projects/ControlPanel/Tests/PanelDialogSupport.h"
#include "Protocol/QVServerVariables.h"
#include "TestSupport/Gui/PixelHelpers.h"
#include "TestSupport/Gui/PumpEvents.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/StandardErrorCapture.h"

#include <QListWidget>
#include <QTimer>
#include <csignal>
#include <cstdlib>

using PanelTest::LoopbackAddress;
using TestSupport::Control;

namespace {

const char kLoopbackBroadcast[] = "127.255.255.255";
const char kNoneFound[] = "No Quorviss were found on your subnet.";
const char kNotFound[] = "A Quorvis could not be found at this address.";
const char kNoAnswer[] = "An error occured while trying to connect to the Quorvis.";
// A bound for a loaded machine; the waits end as soon as the thing happens.
const int kWaitMs = 30000;

// Gives each test a running server and a port where none answers. A test names one of the two as
// the managed server through MakePanel, and SetUp aims discovery at the live one. Keeping the two
// apart makes a switch visible: the managed address then changes from one port to the other.
class FindTest : public PanelTest::PanelDialogTest
{
protected:
    // The server has to be up before its port can be used as the discovery target, so a failed
    // start ends the set-up there.
    void SetUp() override
    {
        PanelDialogTest::SetUp();
        ASSERT_TRUE(m_Server.Start());
        TargetPort(m_Server.Port());
        m_DeadPort = PanelTest::DeadPort();
    }

    // The environment is process-wide and GetTarget reads it anew at each call, so a test can call
    // this again midway to move the target.
    static void TargetPort(uint16_t port)
    {
        ::setenv(QVServerFinder::kAddressVariable, kLoopbackBroadcast, 1);
        ::setenv(QVServerFinder::kPortVariable, std::to_string(port).c_str(), 1);
    }

    // The panel manages a server that is not there; page and sheet are one window.
    bool Choose(const std::vector<std::string>& found)
    {
        GuiWindow page;
        // The target is read at the moment of the choice, so the port last given to TargetPort
        // decides where the connection goes, not the port inside the found text.
        return QVServerFinder::ChooseAndConnect(m_Application.get(), &page, &page, QVServerFinder::GetTarget(), found);
    }

    TestSupport::QuorvisServerRunner m_Server{QUORVIS_BINARY};
    uint16_t m_DeadPort = 0;
};

} // namespace

// Both variables are cleared first because other tests in the same process set them.
TEST(FindTarget, TheOverridesReplaceTheBroadcastTargetAndABadPortFindsNothing)
{
    ::unsetenv(QVServerFinder::kAddressVariable);
    ::unsetenv(QVServerFinder::kPortVariable);
    EXPECT_EQ("255.255.255.255", QVServerFinder::GetTarget().address);
    EXPECT_EQ(7312, QVServerFinder::GetTarget().port);

    ::setenv(QVServerFinder::kAddressVariable, kLoopbackBroadcast, 1);
    // One above 65535, zero, one with a trailing letter, and one with a leading space that strtol
    // would skip: each has to be refused as a whole, not read in part.
    for (const char* port : {"70000", "0", "12a", " 80"})
    {
        SCOPED_TRACE(port);
        ::setenv(QVServerFinder::kPortVariable, port, 1);
        EXPECT_EQ(kLoopbackBroadcast, QVServerFinder::GetTarget().address);
        // A bad port becomes -1 instead of falling back to 7312, while the address override still
        // holds. Discovery towards -1 then returns an empty list.
        EXPECT_EQ(-1, QVServerFinder::GetTarget().port);
        EXPECT_TRUE(QVServerFinder::Discover(QVServerFinder::GetTarget()).empty());
    }
}

TEST_F(FindTest, OneServerFoundNoLeavesTheManagedServerAndYesManagesIt)
{
    MakePanel(m_DeadPort);
    const std::vector<std::string> found = QVServerFinder::Discover(QVServerFinder::GetTarget());
    ASSERT_EQ(std::vector<std::string>{"127.0.0.1(" + std::to_string(m_Server.Port()) + ")"}, found);
    const std::string display = PreferenceText::ToUtf8(QVServerFinder::DisplayText(found[0]));
    EXPECT_EQ(found[0] + " (localhost)", display);

    // The answer is queued before Choose, because Choose returns only once its question has been
    // answered.
    m_Alerts.AnswerWith("No");
    EXPECT_FALSE(Choose(found));
    EXPECT_EQ(LoopbackAddress(m_DeadPort), ManagedAddress());
    ASSERT_EQ(1u, m_Alerts.Lines().size());
    EXPECT_NE(std::string::npos,
              m_Alerts.Lines()[0].find("One Quorvis was found, with the IP address " + display + ". Would you like"))
        << m_Alerts.Lines()[0];

    m_Alerts.AnswerWith("Yes");
    EXPECT_TRUE(Choose(found));
    EXPECT_EQ(LoopbackAddress(m_Server.Port()), ManagedAddress());
    // The switch read the status beside the GUI thread.
    EXPECT_TRUE(TestSupport::PumpEventsUntil([&] { return !m_Application->IsReadingFirstStatus(); }, kWaitMs));
    EXPECT_EQ(SERVER_RUNNING, Snapshot().m_State);
}

// The server found stops answering before Yes (paused): the panel keeps its server
// and says why, in the alert and on standard error, as Set Quorvis Address does.
TEST_F(FindTest, YesToAServerThatNoLongerAnswersSaysWhyOnScreenAndOnStandardError)
{
    MakePanel(m_DeadPort);
    const std::vector<std::string> found = QVServerFinder::Discover(QVServerFinder::GetTarget());
    ASSERT_EQ(1u, found.size());
    bool paused = false;
    // The pause comes while the question is open, after discovery has succeeded and before the
    // connection is tried. A stopped process keeps its socket, so the request arrives but gets no
    // reply and the wait runs its full time.
    m_Alerts.Answer().Run([&](QWidget*) { paused = m_Server.Signal(SIGSTOP); }).Click(Control::Text("Yes"));
    // Answers the second alert, the one that reports the failed connection.
    m_Alerts.AnswerWith("OK");
    TestSupport::StandardErrorCapture capture;
    EXPECT_FALSE(Choose(found));
    const std::string standardError = capture.Text();
    ASSERT_TRUE(paused);
    // A stopped process handles nothing until it is continued, so it is resumed before the fixture
    // ends. The assertion above leaves early only if the pause did not take.
    EXPECT_TRUE(m_Server.Signal(SIGCONT));
    const std::string why = std::string(kNoAnswer) + "\nNo answer from 127.0.0.1:" + std::to_string(m_Server.Port()) +
                            " within " + std::to_string(QVServerFinder::kReplyTimeoutSeconds) + " s";
    // Entry 0 is the question answered with Yes, entry 1 the failure.
    ASSERT_EQ(2u, m_Alerts.Lines().size());
    EXPECT_EQ("Marovant 7 Quorvis Control Panel|" + why + "|OK", m_Alerts.Lines()[1]);
    EXPECT_NE(std::string::npos, standardError.find(why + "\n")) << standardError;
    EXPECT_EQ(LoopbackAddress(m_DeadPort), ManagedAddress());
}

TEST_F(FindTest, NoServerFoundSaysSo)
{
    // The reverse of the other tests: the live server is managed and discovery looks at the dead
    // port, so the result is empty although a server is running.
    MakePanel(m_Server.Port());
    TargetPort(m_DeadPort);
    const std::vector<std::string> found = QVServerFinder::Discover(QVServerFinder::GetTarget());
    EXPECT_TRUE(found.empty());
    m_Alerts.AnswerWith("OK");
    EXPECT_FALSE(Choose(found));
    ASSERT_EQ(1u, m_Alerts.Lines().size());
    EXPECT_NE(std::string::npos, m_Alerts.Lines()[0].find(kNoneFound));
    EXPECT_EQ(LoopbackAddress(m_Server.Port()), ManagedAddress());
}

// Several answers cannot come from one loopback port, so the found texts are given.
TEST_F(FindTest, TheChosenServerIsManagedOnTheDiscoveryPortAndOneThatDoesNotAnswerIsNot)
{
    MakePanel(m_DeadPort);
    // A usable address with a port that must not be used, a host made of markup without a port,
    // and a text whose host part before the parenthesis is empty.
    const std::vector<std::string> found = {"127.0.0.1(1)", "<b>x</b>", "(x"};
    m_Dialogs.Answer()
        .Run([](QWidget* modal) {
            QListWidget* list = modal->findChild<QListWidget*>("IDC_SERVERS_LISTBOX");
            EXPECT_EQ("127.0.0.1(1) (localhost)", list->item(0)->text());
            // The markup has to appear as plain characters, and the empty parentheses stand for a
            // host name that could not be found.
            EXPECT_EQ("<b>x</b> ()", list->item(1)->text());
        })
        .Click(Control::Text("OK"));
    // No row is picked in the dialog, so OK takes the first entry. It connects to the discovery
    // port, not to the 1 in its text.
    EXPECT_TRUE(Choose(found));
    EXPECT_EQ(LoopbackAddress(m_Server.Port()), ManagedAddress());

    // No host, a host with markup, then a server that is not there: each is refused
    // with the sentence of the way it failed and why, and the server managed before
    // stays.
    for (int row : {2, 1})
    {
        SCOPED_TRACE(row);
        m_Dialogs.Answer()
            .Run([row](QWidget* modal) { modal->findChild<QListWidget*>("IDC_SERVERS_LISTBOX")->setCurrentRow(row); })
            .Click(Control::Text("OK"));
        m_Alerts.AnswerWith("OK");
        EXPECT_FALSE(Choose(found));
        EXPECT_EQ(LoopbackAddress(m_Server.Port()), ManagedAddress());
    }
    // The first entry is chosen again, but the same text now leads to the dead port, so the host
    // is found and the answer is what is missing.
    TargetPort(m_DeadPort);
    m_Dialogs.Answer().Click(Control::Text("OK"));
    m_Alerts.AnswerWith("OK");
    EXPECT_FALSE(Choose(found));
    EXPECT_EQ(LoopbackAddress(m_Server.Port()), ManagedAddress());
    EXPECT_TRUE(TestSupport::PumpEventsUntil([&] { return !m_Application->IsReadingFirstStatus(); }, kWaitMs));
    // The status read from the successful switch is still valid after three refused choices.
    EXPECT_EQ(1, Snapshot().m_Valid);
    const std::string heading = "Marovant 7 Quorvis Control Panel|";
    // In the order of the attempts: row 2, row 1, then the dead port. Three entries in all also
    // show that the successful choice raised no alert.
    EXPECT_EQ((std::vector<std::string>{
                  heading + kNotFound + "\nHost \"\" not found|OK",
                  heading + kNotFound + "\nHost \"<b>x</b>\" not found|OK",
                  heading + kNoAnswer + "\nNo answer from 127.0.0.1:" + std::to_string(m_DeadPort) + " within " +
                      std::to_string(QVServerFinder::kReplyTimeoutSeconds) + " s|OK",
              }),
              m_Alerts.Lines());
}

TEST_F(FindTest, ThePagesFindShowsItsLabelAndGreysThePageBeforeDiscoveryUntilTheAnswer)
{
    using Page = QVStatusPropertySheetPage;
    PanelTest::StoreServer(LoopbackAddress(m_Server.Port()));
    PanelTest::RunPanel([&](QVControlPanelApp& panel) {
        QWidget* page = GetQWidget(panel.GetMainWindow()->GetStatusPage());
        ASSERT_TRUE(page);
        auto control = [page](int id) { return Control::Id(id).FindIn(page); };
        QWidget* label = control(Page::IDC_FINDING_SERVERS_STATIC);
        QWidget* find = control(Page::IDC_FIND_BUTTON);
        ASSERT_TRUE(label && find);
        const std::vector<int> greyed = {Page::IDC_QUORVIS_STATIC,       Page::IDC_SET_BUTTON,
                                         Page::IDC_FIND_BUTTON,          Page::IDC_SERVER_STATUS_STATIC,
                                         Page::IDC_START_SERVER_BUTTON,  Page::IDC_STOP_SERVER_BUTTON,
                                         Page::IDC_SERVICE_INFO_STATIC_2};
        EXPECT_FALSE(label->isVisible());

        // Runs while the page lets pending events through (so the label gets painted),
        // before discovery holds the thread.
        bool sawBusy = false;
        // Queued before the click, so it fires when the page first processes events inside the
        // click handler. The flag proves that these checks ran at all.
        QTimer::singleShot(0, [&] {
            sawBusy = true;
            EXPECT_TRUE(label->isVisible());
            const QRect where(label->mapTo(page, QPoint(0, 0)), label->size());
            // The label's rectangle is translated to page coordinates and cut out of a picture of
            // the page. A single colour there would mean that the label is visible but still
            // blank.
            EXPECT_GT(TestSupport::CountDistinctColors(page->grab().toImage().copy(where)), 1) << "no text painted";
            for (int id : greyed)
                EXPECT_FALSE(control(id)->isEnabled()) << id;
            PanelTest::SaveScreenshot(GetQWidget(panel.GetMainWindow()), "ControlPanel-status-finding");
        });
        // The question comes after discovery, and the page has to stay busy until it is answered.
        m_Alerts.Answer()
            .Run([&](QWidget*) {
                EXPECT_TRUE(panel.GetMainWindow()->GetStatusPage()->IsBusy());
                EXPECT_FALSE(find->isEnabled());
            })
            .Click(Control::Text("No"));
        // The click returns only after discovery and the question are over, so the checks below
        // need no event pumping.
        static_cast<QPushButton*>(find)->click();

        EXPECT_TRUE(sawBusy);
        ASSERT_EQ(1u, m_Alerts.Lines().size());
        EXPECT_NE(std::string::npos, m_Alerts.Lines()[0].find("One Quorvis was found")) << m_Alerts.Lines()[0];
        EXPECT_FALSE(panel.GetMainWindow()->GetStatusPage()->IsBusy());
        EXPECT_FALSE(label->isVisible());
        for (int id : {Page::IDC_SET_BUTTON, Page::IDC_FIND_BUTTON, Page::IDC_STOP_SERVER_BUTTON})
            EXPECT_TRUE(control(id)->isEnabled()) << id;
        EXPECT_EQ(LoopbackAddress(m_Server.Port()), PreferenceText::ToUtf8(panel.GetServerAddress()));
    });
}
