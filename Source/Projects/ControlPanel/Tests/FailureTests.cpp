// The panel against a server that went away while the panel still shows it: a request
// waits out its reply time and then says whom it waited for and how long, and the page
// shows nothing the server does not have. Each case waits real seconds. And what the
// panel says of a refusal the server gave its reason for.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Windows/Composite/TabsPropertySheetWindow.h"
#include "Gui/Windows/PropertySheetPageList.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/QVClientsPropertySheetPage.h"
#include "Projects/ControlPanel/QVControlPanelErrorTranslator.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/QVServerOptionsPropertySheetPage.h"
#include "Projects/ControlPanel/Tests/PanelDialogSupport.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "TestSupport/Gui/PumpEvents.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/RawUdpPeer.h"
#include "TestSupport/WaitUntil.h"
#include "Utils/Error.h"
#include "Utils/ErrorTranslator.h"
#include "Utils/ProtocolErrorCodes.h"

#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

using TestSupport::Control;

namespace {

const int kReplySeconds = 5;
const int kWaitMs = 10000;
const int kOptionsTab = 1;
const int kClientsTab = 3;
const std::string kHeading = "Marovant 7 Quorvis Control Panel|";

class ServerGoneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGuiControls();
        ASSERT_TRUE(m_Server.Start());
        PanelTest::StoreServer(PanelTest::LoopbackAddress(m_Server.Port()));
    }

    // Runs the panel with the tab shown; the test gets the tab's page widget.
    void RunOnTab(int tab, const std::function<void(QVControlPanelApp&, QWidget* page)>& body)
    {
        PanelTest::RunPanel([&](QVControlPanelApp& panel) {
            auto* tabs = GetQWidget(panel.GetMainWindow())->findChild<QTabWidget*>();
            ASSERT_TRUE(tabs);
            tabs->setCurrentIndex(tab);
            body(panel, tabs->currentWidget());
        });
    }

    // A read that got no answer, and a request that changes something.
    std::string NoAnswer() const
    {
        return "No answer from 127.0.0.1:" + std::to_string(m_Server.Port()) + " within 5 s";
    }
    std::string NoAnswerToAChange() const { return NoAnswer() + "; the server may still carry it out"; }

    // The Server Options page's time-out slider once the page's reads are done: the
    // running edge and the tab's showing each asked for one, and a read still under way
    // when the server stops waits out a reply time per option before a change can go.
    static void WaitForOptionsRead(QVControlPanelApp& panel, QWidget* page, QSlider*& timeout,
                                   QVServerOptionsPropertySheetPage*& options)
    {
        timeout =
            qobject_cast<QSlider*>(Control::Id(QVServerOptionsPropertySheetPage::IDC_TIME_OUT_SLIDER).FindIn(page));
        options = dynamic_cast<QVServerOptionsPropertySheetPage*>(
            panel.GetMainWindow()->GetSheet()->GetPages()->GetAt(kOptionsTab));
        ASSERT_TRUE(timeout && options);
        ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return timeout->isEnabled() && !options->IsBusy(); },
                                                 TestSupport::ScaledForBuild(kWaitMs)));
    }

    TestSupport::QuorvisServerRunner m_Server{QUORVIS_BINARY};
    TestSupport::AlertResponder m_Alerts;
};

} // namespace

TEST_F(ServerGoneTest, CloseSelectedClientsSaysThatNoAnswerCame)
{
    TestSupport::RawUdpPeer copy;
    copy.Send({QVTag::SessionStart, "7.1", "Marovant", "NOID", QVProtocol::kProtocolVersionText, "1", "NOID", "Lab",
               "User", "0", QVProtocol::kProtocolVersionText},
              m_Server.Endpoint());
    TestSupport::Datagram reply;
    ASSERT_TRUE(copy.ReceiveTag(QVTag::SessionReply, reply, kWaitMs));
    RunOnTab(kClientsTab, [&](QVControlPanelApp& panel, QWidget* page) {
        panel.GetManager()->Refresh(kReplySeconds);
        auto* refresh = qobject_cast<QPushButton*>(
            Control::Id(QVClientsPropertySheetPage::IDC_REFRESH_CLIENTS_BUTTON).FindIn(page));
        auto* table = page->findChild<QTableView*>();
        ASSERT_TRUE(refresh && table);
        refresh->click();
        ASSERT_EQ(1, table->model()->rowCount());
        table->selectAll();

        ASSERT_EQ(0, m_Server.Stop());
        m_Alerts.Answer()
            .Run([](QWidget* alert) { PanelTest::SaveScreenshot(alert, "ControlPanel-alert-server-gone"); })
            .Click(Control::Text("OK"));
        qobject_cast<QPushButton*>(Control::Id(QVClientsPropertySheetPage::IDC_CLOSE_CLIENTS_BUTTON).FindIn(page))
            ->click();
        // The request waits beside the GUI thread; its failure comes after.
        EXPECT_TRUE(
            TestSupport::PumpEventsUntil([&] { return !m_Alerts.Lines().empty(); }, kWaitMs + kReplySeconds * 1000));
        // No answer is no failure: the server may still close them when it hears.
        EXPECT_EQ(m_Alerts.Lines(),
                  std::vector<std::string>{kHeading +
                                           "Close Selected Clients: no answer within 5 s; the "
                                           "Quorvis may still carry it out.\n" +
                                           "The Quorvis did not answer. E309\n" + NoAnswerToAChange() + "|OK"});
    });
}

TEST_F(ServerGoneTest, ATimeOutTheServerNeverHeardSaysWhyAndIsThenUnknown)
{
    RunOnTab(kOptionsTab, [&](QVControlPanelApp& panel, QWidget* page) {
        QSlider* timeout = nullptr;
        QVServerOptionsPropertySheetPage* options = nullptr;
        ASSERT_NO_FATAL_FAILURE(WaitForOptionsRead(panel, page, timeout, options));
        const int before = timeout->value();
        ASSERT_EQ(0, m_Server.Stop());
        m_Alerts.AnswerWith("OK");
        timeout->setFocus();
        QTest::keyClick(timeout, Qt::Key_PageUp);
        EXPECT_NE(before, timeout->value());
        // The pause, then the whole wait for the answer. Should the machine hold the
        // pause up until the panel's watch has found the server gone, the move is not
        // sent and the watch's status read is the one that got no answer (E302).
        EXPECT_TRUE(TestSupport::PumpEventsUntil([&] { return !m_Alerts.Lines().empty(); },
                                                 TestSupport::ScaledForBuild(kWaitMs + kReplySeconds * 1000)));
        const auto alert = [&](const std::string& code) {
            return std::vector<std::string>{kHeading + "The time-out could not be changed.\n" +
                                            "The Quorvis did not answer. " + code + "\n" + NoAnswer() + "|OK"};
        };
        EXPECT_TRUE(m_Alerts.Lines() == alert("E301") || m_Alerts.Lines() == alert("E302"))
            << testing::PrintToString(m_Alerts.Lines());
        // What the server holds now is not known: no position is shown, nothing can be sent.
        EXPECT_FALSE(timeout->isVisible());
        EXPECT_FALSE(timeout->isEnabled());
    });
}

// The panel's watch may find the server gone while a moved slider waits for its pause:
// the move is not sent then, and that is said with the watch's reason, as a change that
// got no answer says it.
TEST_F(ServerGoneTest, AMoveLeftUnsentWhenTheServerWentSaysWhy)
{
    RunOnTab(kOptionsTab, [&](QVControlPanelApp& panel, QWidget* page) {
        QSlider* timeout = nullptr;
        QVServerOptionsPropertySheetPage* options = nullptr;
        ASSERT_NO_FATAL_FAILURE(WaitForOptionsRead(panel, page, timeout, options));
        const int before = timeout->value();
        ASSERT_EQ(0, m_Server.Stop());
        // The watch's read, and its edge before the pause is over (no event ran between).
        ASSERT_TRUE(panel.GetManager()->Refresh(kReplySeconds).IsError());
        m_Alerts.AnswerWith("OK");
        timeout->setFocus();
        QTest::keyClick(timeout, Qt::Key_PageUp);
        ASSERT_NE(before, timeout->value());
        panel.GetMainWindow()->SetStopped();
        EXPECT_TRUE(TestSupport::PumpEventsUntil([&] { return !m_Alerts.Lines().empty(); },
                                                 TestSupport::ScaledForBuild(kWaitMs)));
        // The status read's code.
        EXPECT_EQ(m_Alerts.Lines(),
                  std::vector<std::string>{kHeading + "The time-out could not be changed.\n" +
                                           "The Quorvis did not answer. E302\n" + NoAnswer() + "|OK"});
        EXPECT_FALSE(options->IsBusy());
        EXPECT_FALSE(timeout->isVisible());
        EXPECT_FALSE(timeout->isEnabled());
    });
}

// A refusal the server gave a reason for names what failed, with the server's words
// (and its detail) after it; it never stands under the unknown error's sentence. A 301
// without the server's words (no usable reply) keeps that sentence.
TEST(ServerReasons, TheTranslatorNamesWhatTheServerRefusedWithItsReason)
{
    // The application installs the strings and its translator.
    RegisterGuiControls();
    QVControlPanelApp application;
    ErrorTranslator& translator = ErrorTranslator::GetTranslator();
    ASSERT_TRUE(dynamic_cast<QVControlPanelErrorTranslator*>(&translator));
    const struct
    {
        Error error;
        std::string text;
    } cases[] = {
        {Error(kProtocolErrorCategory, PROTOCOL_NO_REPLY, Kel::String(L"Error saving settings"), Kel::String()),
         "The Quorvis could not save its settings. E301\nError saving settings"},
        {Error(kProtocolErrorCategory, PROTOCOL_NO_REPLY,
               Kel::String(L"Invalid address pattern - access list not changed"), Kel::String(L"1.2.3: too short")),
         "The Quorvis refused an address pattern; its access list is unchanged. E301\n"
         "Invalid address pattern - access list not changed\n1.2.3: too short"},
        // Words the panel does not know: a refusal all the same.
        {Error(kProtocolErrorCategory, PROTOCOL_NO_REPLY, Kel::String(L"Disk on fire"), Kel::String()),
         "The Quorvis refused the request. E301\nDisk on fire"},
        // A code with a sentence of its own keeps it.
        {Error(kProtocolErrorCategory, PROTOCOL_SOCKET_FAILED, Kel::String(L"Error creating socket: 98"),
               Kel::String(L"Address already in use")),
         "Could not connect/bind to socket. E314\nError creating socket: 98\nAddress already in use"},
        // Nothing answered: neither an unknown error nor one "with the client".
        {Error(kProtocolErrorCategory, PROTOCOL_NO_REPLY, Kel::String(),
               Kel::String(L"No answer from 127.0.0.1:7312 within 5 s"))
             .SetNoAnswer(),
         "The Quorvis did not answer. E301\nNo answer from 127.0.0.1:7312 within 5 s"},
        {Error(kProtocolErrorCategory, PROTOCOL_NOT_SENT, Kel::String(),
               Kel::String(L"No answer from 127.0.0.1:7312 within 5 s"))
             .SetNoAnswer(),
         "The Quorvis did not answer. E309\nNo answer from 127.0.0.1:7312 within 5 s"},
        // The panel's own reason is known: no unknown error over it.
        {Error(kProtocolErrorCategory, PROTOCOL_NO_REPLY, Kel::String(),
               Kel::String(L"The server's acknowledgement carries no result code")),
         "The Quorvis's answer could not be used. E301\nThe server's acknowledgement carries no result code"},
        {Error(kProtocolErrorCategory, PROTOCOL_NOT_SENT, Kel::String(),
               Kel::String(L"The request is 5000 bytes long; one datagram carries at most 4096 bytes")),
         "The request could not be sent to the Quorvis. E309\n"
         "The request is 5000 bytes long; one datagram carries at most 4096 bytes"},
        // Without any reason the code's own sentence stays.
        {Error(kProtocolErrorCategory, PROTOCOL_NO_REPLY),
         "An unknown error occured while trying to communicate with the Quorvis. E301"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, ToUTF8(translator.Translate(c.error)));
    }
}
