// The Server Options page in the running panel against the real server: the sliders
// (mouse and keys) and the check box read back by a second manager, a second manager's
// changes read before a write, another server, values that cannot be read, a paused
// server, changes the server cannot store, the hints, About, the port change and a port
// the server cannot take, and the simulated clients it opens and closes. Dialogs and
// alerts are answered by the responders.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/Composite/TabsPropertySheetWindow.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/QVServerOptionsPropertySheetPage.h"
#include "Projects/ControlPanel/QVServerOptionsTexts.h"
#include "Projects/ControlPanel/Tests/PanelDialogSupport.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisManager.h"
#include "Protocol/QuorvisManagerClient.h"
#include "TestSupport/FakeManagement.h"
#include "TestSupport/Gui/PixelHelpers.h"
#include "TestSupport/Gui/PumpEvents.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/RawTcpLink.h"
#include "TestSupport/RawUdpPeer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using Page = QVServerOptionsPropertySheetPage;
using TestSupport::Control;
using TestSupport::PumpEventsUntil;

namespace {

// Tab positions in the main window's QTabWidget. RunWithPage selects kOptionsTab and casts the
// page in front to Page, so reordering the tabs makes its assertion fail. kStatusTab matters just
// as another tab to step to and back from.
const int kOptionsTab = 1;
const int kStatusTab = 0;
// Seconds, as Refresh takes them, while kEventWaitMs below is in milliseconds. Mixing the two
// turns a five second wait into five milliseconds or into more than an hour.
const int kReplySeconds = 5;
const int kEventWaitMs = 10000;
// A QRgb is laid out as alpha, red, green, blue, so the leading FF makes this opaque CCFF99. The
// alpha must be there, because the pixel is compared as a whole value.
const QRgb kStudentColour = 0xFFCCFF99;
// Title prefix that marks a client window whose answer has come. A window still waiting is titled
// "Test Client", which does not begin with this, so TestClientWindows leaves it out. The pattern
// in the last test repeats the prefix literally and has to change with it.
const QString kTestClientTitle = QStringLiteral("Client: ");

// Gives null when the widget found is not a T, since qobject_cast checks the real class and passes
// null through. Tests that go on to use several controls assert the pointers first.
template <typename T>
T* Find(QWidget* root, int id)
{
    return qobject_cast<T*>(Control::Id(id).FindIn(root));
}

// Asks the server through a manager made for this one call, so the answer owes nothing to the
// snapshot the panel's own manager holds. Connect has to come before Refresh, and GetStatus then
// copies out what the refresh brought.
QVServerStatus ReadStatus(uint16_t port)
{
    QuorvisManager manager;
    manager.Connect(QVServerAddress("127.0.0.1", port));
    manager.Refresh(kReplySeconds);
    QVServerStatus status;
    manager.GetStatus(status);
    return status;
}

// The visible simulated client windows, by title.
std::vector<QWidget*> TestClientWindows()
{
    // Hidden windows are skipped, so a client that was closed but not yet deleted no longer
    // counts. Qt promises no order for topLevelWidgets, so callers may not take the first entry
    // for client number 0.
    std::vector<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle().startsWith(kTestClientTitle))
            windows.push_back(widget);
    return windows;
}

// Looks for a QPlainTextEdit first and then a QTextEdit; neither class derives from the other, so
// one lookup cannot cover both. A window with neither gives an empty string, which makes the
// caller's contains() check fail instead of crashing.
QString LogOf(QWidget* window)
{
    if (auto* edit = window->findChild<QPlainTextEdit*>())
        return edit->toPlainText();
    auto* edit = window->findChild<QTextEdit*>();
    return edit ? edit->toPlainText() : QString();
}

// Presses the slider's handle, moves it by dx pixels and lets it go, as a mouse does.
void DragHandle(QSlider* slider, int dx)
{
    // QSlider's own initStyleOption is protected, so the option is filled by hand from the public
    // getters. The style works out the handle's place from range, position and orientation; a
    // field left at its default could put the press beside the handle.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    // For a horizontal slider laid out left to right this equals what QSlider itself passes to the
    // style. A vertical slider uses the opposite sense, so this helper fits horizontal sliders, as
    // does its purely sideways move.
    option.upsideDown = slider->invertedAppearance();
    // The press has to land on the handle. On the groove it would page or jump the slider,
    // depending on the style, and the move after it would not be a drag.
    const QPoint from =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    const QPoint to = from + QPoint(dx, 0);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
    // A move reports no button of its own but carries the held left button in its buttons state,
    // as a real drag does. sendEvent delivers it before returning, so the slider has followed the
    // pointer by the time the release arrives.
    QMouseEvent move(QEvent::MouseMove, to, slider->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);
}

// Fixture for the page's tests. A server address must be stored before RunWithPage, because the
// panel starts from the stored one: StartServer does that for the real server, and the tests with
// a fake or dead server do it themselves. Settle and ReactivatePage use m_Page and m_Tabs, which
// RunWithPage fills in, so they belong inside its body.
class ServerOptionsPage : public PanelTest::PanelDialogTest
{
protected:
    void StartServer()
    {
        // Set before Start so that the server comes up with them. Verbosity 1, time-out 180 s and
        // the box off are the starting values the tests compare with, for example "3 minutes" for
        // 180 / 60, so changing one here means changing those expectations too.
        m_Server.SetValue("Verbosity", "1");
        m_Server.SetValue("Timeout", "180");
        m_Server.SetValue("IdentifyReconnectingClients", "0");
        ASSERT_TRUE(m_Server.Start());
        PanelTest::StoreServer(PanelTest::LoopbackAddress(m_Server.Port()));
    }

    // Runs the panel with the Server Options tab shown and its first read done.
    void RunWithPage(const std::function<void(QVControlPanelApp&, QWidget* window, QWidget* page)>& body)
    {
        // Everything up to body runs inside the panel's lifetime. An ASSERT that fails in this
        // lambda leaves the lambda alone, so body is skipped and RunPanel still returns in the
        // normal way.
        PanelTest::RunPanel([&](QVControlPanelApp& panel) {
            QWidget* window = GetQWidget(panel.GetMainWindow());
            ASSERT_TRUE(window);
            m_Tabs = window->findChild<QTabWidget*>();
            ASSERT_TRUE(m_Tabs);
            // Selected before the sheet is asked for its current page; with another tab in front,
            // the cast below would give null.
            m_Tabs->setCurrentIndex(kOptionsTab);
            m_Page = dynamic_cast<Page*>(panel.GetMainWindow()->GetSheet()->GetCurrentPage());
            ASSERT_TRUE(m_Page);
            // The page exists twice for the tests: m_Page is the page object, asked for IsBusy and
            // GetPort, and this widget, found by its object name, holds the controls that Find
            // searches.
            QWidget* page = window->findChild<QWidget*>("IDD_SERVER_OPTIONS_PAGE");
            ASSERT_TRUE(page);
            // The first read has to be over before body looks at a control, otherwise the tests
            // would race the server's answers and see controls still disabled.
            ASSERT_TRUE(Settle());
            body(panel, window, page);
        });
    }

    // Until the page's requests are done.
    bool Settle()
    {
        // Events are pumped while waiting, since the page cannot finish its requests with the
        // event loop stopped. False means the wait ran out. After a key press this may return at
        // once, because the change is sent only when the slider has rested; such tests wait for
        // the value or the alert instead.
        return PumpEventsUntil([&] { return !m_Page->IsBusy(); });
    }

    // Empty when every option is known. Otherwise it holds the reasons the options are unknown, or
    // what the page is waiting for.
    static QString StateLine(QWidget* page) { return Find<QLabel>(page, Page::IDC_OPTIONS_STATE_STATIC)->text(); }

    // A copy of the program that joined the server, as raw datagrams: it hears the
    // server from any port.
    bool Join(TestSupport::RawUdpPeer& copy)
    {
        // Sent straight from the peer's socket, so the test can later see what the server sends to
        // this client. The reply shows that the server took it in, which the port tests need
        // before they look for a closing notice or a client count of 1.
        copy.Send({QVTag::SessionStart, "7.1", "Marovant", "NOID", QVProtocol::kProtocolVersionText, "1", "NOID", "Lab",
                   "User", "0", QVProtocol::kProtocolVersionText},
                  m_Server.Endpoint());
        TestSupport::Datagram reply;
        return copy.ReceiveTag(QVTag::SessionReply, reply, kEventWaitMs);
    }

    // Away and back: the page reads the manager's snapshot again.
    void ReactivatePage()
    {
        // Selecting the tab that is already current does nothing in Qt, so the page has to be left
        // first. The new read runs in the background: callers that check values from the server
        // follow this with Settle.
        m_Tabs->setCurrentIndex(kStatusTab);
        m_Tabs->setCurrentIndex(kOptionsTab);
    }

    // Built with the path of the server binary but not running until StartServer. Tests that store
    // a fake server's or a dead port's address leave it stopped.
    TestSupport::QuorvisServerRunner m_Server{QUORVIS_BINARY};
    // Neither pointer is owned here. They point into the running panel, so they are valid only
    // until RunPanel returns.
    QTabWidget* m_Tabs = nullptr;
    Page* m_Page = nullptr;
};

} // namespace

// Each change is made with the real input events and then read from the server by a second
// manager, so a page that moved its control without sending anything would fail.
TEST_F(ServerOptionsPage, SlidersSendOnReleaseOrWhenKeysRestAndTheCheckBoxAtOnce)
{
    StartServer();
    QuorvisManagerClient second(QVServerAddress("127.0.0.1", m_Server.Port()));
    RunWithPage([&](QVControlPanelApp&, QWidget* window, QWidget* page) {
        auto* verbosity = Find<QSlider>(page, Page::IDC_VERBOSITY_SLIDER);
        auto* timeout = Find<QSlider>(page, Page::IDC_TIME_OUT_SLIDER);
        auto* readout = Find<QLabel>(page, Page::IDC_TIME_OUT_READ_OUT_STATIC);
        auto* identify = Find<QCheckBox>(page, Page::IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX);
        ASSERT_TRUE(verbosity && timeout && readout && identify);
        EXPECT_EQ(verbosity->value(), 1);
        EXPECT_EQ(timeout->value(), 180);
        EXPECT_EQ(readout->text(), "3 minutes");
        EXPECT_FALSE(identify->isChecked());
        EXPECT_EQ(ToQString(QVServerOptionsTexts::TimeoutReadout(180)), "3 minutes");
        PanelTest::SaveScreenshot(window, "ControlPanel-server-options");

        // Moving by the slider's whole width goes past its end, so the value stops at the maximum:
        // 1 becomes 4 whatever the window's size or style.
        DragHandle(verbosity, verbosity->width());
        EXPECT_EQ(verbosity->value(), 4);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(second.GetVerbosity(), 4);

        // How many seconds a quarter of the width is depends on the style and the window's size.
        // The test therefore takes the value the slider reached, checks just that it fell below
        // 180, and compares the server and the read-out with it.
        DragHandle(timeout, -timeout->width() / 4);
        const int dragged = timeout->value();
        EXPECT_LT(dragged, 180);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(second.GetTimeout(), dragged);
        EXPECT_EQ(readout->text(), ToQString(QVServerOptionsTexts::TimeoutReadout(dragged)));

        // The keyboard moves the handle and the read-out at once, and a run of keys is
        // sent as one change once the slider rests.
        timeout->setFocus();
        // Page Up adds pageStep and Right adds singleStep, so both keys must show in the sum.
        // Starting below 180 leaves room for them under the 600 s limit; near the end the slider
        // would clamp and the sum would be wrong.
        QTest::keyClick(timeout, Qt::Key_PageUp);
        QTest::keyClick(timeout, Qt::Key_Right);
        const int keyed = dragged + timeout->pageStep() + timeout->singleStep();
        EXPECT_EQ(timeout->value(), keyed);
        EXPECT_EQ(readout->text(), ToQString(QVServerOptionsTexts::TimeoutReadout(keyed)));
        // Waits for the value at the server, not for an idle page: until the slider has rested
        // nothing has been sent, and Settle could return before the change has even begun.
        EXPECT_TRUE(PumpEventsUntil([&] { return second.GetTimeout() == keyed; })) << second.GetTimeout();
        verbosity->setFocus();
        QTest::keyClick(verbosity, Qt::Key_Left);
        EXPECT_TRUE(PumpEventsUntil([&] { return second.GetVerbosity() == 3; })) << second.GetVerbosity();

        // Clicked on and off again, with a read after each, so both directions are shown to reach
        // the server. A click is sent at once, so Settle is enough here.
        identify->click();
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(second.GetIdentifyReconnectingClients());
        identify->click();
        ASSERT_TRUE(Settle());
        EXPECT_FALSE(second.GetIdentifyReconnectingClients());
        EXPECT_TRUE(m_Alerts.Lines().empty());
    });
}

TEST_F(ServerOptionsPage, HintsFollowTheServerStateAndAboutOpens)
{
    StartServer();
    RunWithPage([&](QVControlPanelApp& panel, QWidget*, QWidget* page) {
        auto* hint = Find<QLabel>(page, Page::IDS_TEST_HINT_2);
        auto* run = Find<QPushButton>(page, Page::IDC_RUN_TEST_BUTTON);
        auto* closeAll = Find<QPushButton>(page, Page::IDC_CLOSE_TEST_WINDOWS_BUTTON);
        ASSERT_TRUE(hint && run && closeAll);
        EXPECT_TRUE(hint->text().contains("green")) << hint->text().toStdString();
        EXPECT_TRUE(run->isEnabled());
        EXPECT_FALSE(closeAll->isEnabled());

        QuorvisManagerClient second(QVServerAddress("127.0.0.1", m_Server.Port()));
        // Stops the service while the process goes on answering, which gives the "not yet in a
        // mode" hint. Ending the process further down gives the other one, "not responding".
        ASSERT_FALSE(second.StopServer().IsError());
        // Refreshing the panel's own manager by hand puts the new state into its snapshot straight
        // away, without waiting for the periodic monitor. ReactivatePage then makes the page read
        // that snapshot, so the two calls must come in this order.
        panel.GetManager()->Refresh(kReplySeconds);
        ReactivatePage();
        EXPECT_EQ(hint->text(), "Quorvis is not yet in a mode that accepts clients.");
        EXPECT_FALSE(run->isEnabled());

        // Gone: not answering, in the one wording every page uses for it.
        ASSERT_EQ(m_Server.Stop(), 0);
        panel.GetManager()->Refresh(1);
        ReactivatePage();
        EXPECT_EQ(hint->text(), "Quorvis is not responding.");

        // The answer is queued before the click, because the click returns only once the dialog is
        // closed; the count of dialogs seen is checked directly after it.
        m_Dialogs.Answer().Click(Control::Text("OK"));
        Find<QPushButton>(page, Page::IDC_ABOUT)->click();
        ASSERT_EQ(m_Dialogs.Seen().size(), 1u);
        // rfind with position 0 can match only at the start, so this tests that the title begins
        // with "About" and leaves the rest of it open.
        EXPECT_EQ(m_Dialogs.Seen()[0].title.rfind("About", 0), 0u) << m_Dialogs.Seen()[0].title;
    });
}

TEST_F(ServerOptionsPage, WithoutAServerTheOptionsAreUnknownAndGreyed)
{
    // Nothing listens on this port, so the page's first read ends without values. The answer to
    // the start-up alert has to be queued before the panel runs, since body comes too late for it.
    PanelTest::StoreServer(PanelTest::LoopbackAddress(PanelTest::DeadPort()));
    // The start-up check reports the silent server once.
    m_Alerts.AnswerWith("OK");
    RunWithPage([&](QVControlPanelApp&, QWidget*, QWidget* page) {
        // No position and no tick stand for a value nobody read.
        EXPECT_FALSE(Find<QSlider>(page, Page::IDC_VERBOSITY_SLIDER)->isVisible());
        EXPECT_FALSE(Find<QSlider>(page, Page::IDC_TIME_OUT_SLIDER)->isVisible());
        EXPECT_EQ(Find<QLabel>(page, Page::IDC_TIME_OUT_READ_OUT_STATIC)->text(), "unknown");
        EXPECT_EQ(Find<QCheckBox>(page, Page::IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX)->checkState(),
                  Qt::PartiallyChecked);
        EXPECT_EQ(StateLine(page), "The options are unknown: Quorvis is not responding.");
        // Looked up by id as plain widgets, so sliders, buttons and the box can share one loop.
        // SCOPED_TRACE names the id that failed.
        for (int id : {Page::IDC_VERBOSITY_SLIDER, Page::IDC_TIME_OUT_SLIDER, Page::IDC_CHANGE_PORT_BUTTON,
                       Page::IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX, Page::IDC_RUN_TEST_BUTTON})
        {
            SCOPED_TRACE(id);
            EXPECT_FALSE(Control::Id(id).FindIn(page)->isEnabled());
        }
        EXPECT_EQ(Find<QLabel>(page, Page::IDS_TEST_HINT_2)->text(), "Quorvis is not responding.");
    });
}

TEST_F(ServerOptionsPage, AValueThatCannotBeReadIsUnknownWithItsReasonGreyedAndNeverWritten)
{
    // The fake holds good values for every variable from the start, and the script below hides
    // four of them. Clearing one flag is then enough to mend the server halfway through the test.
    TestSupport::FakeQuorvisServer server;
    TestSupport::FakeManagement management(server);
    management.SetVariable("VERBOSITY", "2");
    management.SetVariable("TIMEOUT", "240");
    management.SetVariable("IDENTIFY_RECONNECTING_CLIENTS", "1");
    management.SetVariable("PORT", std::to_string(server.Port()));
    management.SetVariable("ALLOWED_CLIENTS", "*.*.*.*");
    management.SetVariable("ALLOWED_MANAGERS", "127.0.0.1");
    // Each option misbehaves its own way until the server mends.
    const std::string tooLong(4000, '9');
    // Atomic, so that the script may read it on another thread than the one where the test body
    // clears it.
    std::atomic<bool> hostile{true};
    // Replaces the fake's reply to variable reads. In a reply the first field "1" goes with a
    // value, and "0" alone means the variable cannot be read. The four failures differ: silence
    // for VERBOSITY, the negative "-5" for TIMEOUT, a refusal for the box and 4000 digits for
    // PORT, so each must get its own reason.
    server.Script(QVTag::GetVariableRequest, [&](TestSupport::FakeQuorvisServer& s, const TestSupport::Datagram& d) {
        const std::vector<std::string> args = d.Args();
        const std::string name = args.empty() ? std::string() : args[0];
        if (!hostile)
            s.SendTo(d.from, {QVTag::VariableValue, "1", management.Variable(name)});
        else if (name == "TIMEOUT")
            s.SendTo(d.from, {QVTag::VariableValue, "1", "-5"});
        else if (name == "IDENTIFY_RECONNECTING_CLIENTS")
            s.SendTo(d.from, {QVTag::VariableValue, "0"});
        else if (name == "PORT")
            s.SendTo(d.from, {QVTag::VariableValue, "1", tooLong});
        else if (name != "VERBOSITY") // which gets no answer
            s.SendTo(d.from, {QVTag::VariableValue, "1", management.Variable(name)});
    });
    PanelTest::StoreServer(server.AddressText());
    RunWithPage([&](QVControlPanelApp&, QWidget* window, QWidget* page) {
        PanelTest::SaveScreenshot(window, "ControlPanel-server-options-unknown");
        // One label carries all four reasons together, so each case below looks for its own part
        // in it. The silent server's line stops at the colon because the fake's port differs from
        // run to run.
        const QString state = StateLine(page);
        // Used twice: first to check that each control is greyed with its reason, then, after the
        // server mends, that the same controls are enabled and visible again.
        const struct
        {
            const char* misbehaviour;
            int control;
            const char* line;
        } cases[] = {
            {"no answer", Page::IDC_VERBOSITY_SLIDER, "The verbosity is unknown: No answer from 127.0.0.1:"},
            {"wrong type", Page::IDC_TIME_OUT_SLIDER, "The time-out is unknown: The server's TIMEOUT"},
            {"refused", Page::IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX,
             "The client id of reconnecting clients is unknown: "
             "The server has no readable variable IDENTIFY_RECONNECTING_CLIENTS"},
            {"too long", Page::IDC_CHANGE_PORT_BUTTON, "The port is unknown: The server's PORT"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.misbehaviour);
            EXPECT_TRUE(state.contains(c.line)) << state.toStdString();
            EXPECT_FALSE(Control::Id(c.control).FindIn(page)->isEnabled());
        }
        EXPECT_FALSE(Find<QSlider>(page, Page::IDC_VERBOSITY_SLIDER)->isVisible());
        EXPECT_FALSE(Find<QSlider>(page, Page::IDC_TIME_OUT_SLIDER)->isVisible());
        EXPECT_EQ(Find<QLabel>(page, Page::IDC_TIME_OUT_READ_OUT_STATIC)->text(), "unknown");
        auto* identify = Find<QCheckBox>(page, Page::IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX);
        EXPECT_EQ(identify->checkState(), Qt::PartiallyChecked);
        // Putting the sliders and the box into their unknown state changes the widgets, and those
        // changes must not be taken for the user's and sent to the server.
        EXPECT_EQ(server.CountReceived(QVTag::SetVariableRequest), 0u);
        EXPECT_TRUE(m_Alerts.Lines().empty());

        // Shown again once the server answers: every value, and the controls that write them.
        hostile = false;
        ReactivatePage();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(StateLine(page), "");
        EXPECT_EQ(Find<QSlider>(page, Page::IDC_VERBOSITY_SLIDER)->value(), 2);
        EXPECT_EQ(Find<QSlider>(page, Page::IDC_TIME_OUT_SLIDER)->value(), 240);
        EXPECT_EQ(identify->checkState(), Qt::Checked);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.misbehaviour);
            EXPECT_TRUE(Control::Id(c.control).FindIn(page)->isEnabled());
            EXPECT_TRUE(Control::Id(c.control).FindIn(page)->isVisible());
        }
        // Known, the box has two states again.
        identify->click();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(identify->checkState(), Qt::Unchecked);
        EXPECT_EQ(management.Variable("IDENTIFY_RECONNECTING_CLIENTS"), "0");

        // Every time-out the server takes is shown where it is, and can be set.
        management.SetVariable("TIMEOUT", "45");
        ReactivatePage();
        ASSERT_TRUE(Settle());
        auto* timeout = Find<QSlider>(page, Page::IDC_TIME_OUT_SLIDER);
        EXPECT_TRUE(timeout->isEnabled());
        EXPECT_TRUE(timeout->isVisible());
        // The slider holds the exact 45 while the read-out says "0.5 minutes", so the text is
        // coarser than the value here and cannot stand in for it.
        EXPECT_EQ(timeout->value(), 45);
        EXPECT_EQ(Find<QLabel>(page, Page::IDC_TIME_OUT_READ_OUT_STATIC)->text(), "0.5 minutes");
        EXPECT_EQ(StateLine(page), "");
        timeout->setFocus();
        QTest::keyClick(timeout, Qt::Key_Left);
        // Left takes one second off, 45 to 44. The wait is for the stored value because the key's
        // change leaves after a pause.
        ASSERT_TRUE(PumpEventsUntil([&] { return management.Variable("TIMEOUT") == "44"; }));
        // The count runs from the server's start: one write for the box and one for this key, none
        // for the reads in between.
        EXPECT_EQ(server.CountReceived(QVTag::SetVariableRequest), 2u);
        // One no server would hold is not shown as the slider's end.
        management.SetVariable("TIMEOUT", "700");
        ReactivatePage();
        ASSERT_TRUE(Settle());
        EXPECT_FALSE(timeout->isEnabled());
        EXPECT_EQ(StateLine(page),
                  "The time-out is unknown: The Quorvis holds 700 s, outside the 30 to 600 s this page sets.");
        // Still 2: reading 700 did not make the page write a value pulled into its 30 to 600 s
        // range back to the server.
        EXPECT_EQ(server.CountReceived(QVTag::SetVariableRequest), 2u);
    });
}

// The panel must come up and stay usable while its reads wait, so the checks are made before any
// of the four options could have been given up.
TEST_F(ServerOptionsPage, AServerThatAnswersNoOptionDoesNotHoldUpTheWindow)
{
    TestSupport::FakeQuorvisServer server;
    TestSupport::FakeManagement management(server);
    management.SetVariable("ALLOWED_CLIENTS", "*.*.*.*");
    management.SetVariable("ALLOWED_MANAGERS", "127.0.0.1");
    // The status and the access lists are answered, the four options never.
    const std::vector<std::string> options = {"VERBOSITY", "TIMEOUT", "IDENTIFY_RECONNECTING_CLIENTS", "PORT"};
    // Everything but the four options is answered, so the server counts as running and the reads
    // under test are the ones left waiting.
    server.Script(QVTag::GetVariableRequest, [&](TestSupport::FakeQuorvisServer& s, const TestSupport::Datagram& d) {
        const std::vector<std::string> args = d.Args();
        const std::string name = args.empty() ? std::string() : args[0];
        if (std::find(options.begin(), options.end(), name) == options.end())
            s.SendTo(d.from, {QVTag::VariableValue, "1", management.Variable(name)});
    });
    PanelTest::StoreServer(server.AddressText());
    // Calls RunPanel directly, because RunWithPage would settle first and the busy state would be
    // gone. m_Tabs and m_Page stay null in this test, so Settle and ReactivatePage cannot be used
    // in it.
    PanelTest::RunPanel([&](QVControlPanelApp& panel) {
        QWidget* window = GetQWidget(panel.GetMainWindow());
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        auto* tabs = window->findChild<QTabWidget*>();
        tabs->setCurrentIndex(kOptionsTab);
        auto* page = dynamic_cast<Page*>(panel.GetMainWindow()->GetSheet()->GetCurrentPage());
        ASSERT_TRUE(page);
        // Up while the reads still wait for their answers.
        EXPECT_TRUE(page->IsBusy());
        QWidget* form = window->findChild<QWidget*>("IDD_SERVER_OPTIONS_PAGE");
        EXPECT_TRUE(StateLine(form).startsWith("Reading the options from the Quorvis..."))
            << StateLine(form).toStdString();
        EXPECT_FALSE(Control::Id(Page::IDC_VERBOSITY_SLIDER).FindIn(form)->isEnabled());
    });
}

TEST_F(ServerOptionsPage, AnotherManagersChangeIsShownWhenReadAndAskedAboutBeforeItIsReplaced)
{
    StartServer();
    QuorvisManagerClient other(QVServerAddress("127.0.0.1", m_Server.Port()));
    RunWithPage([&](QVControlPanelApp&, QWidget*, QWidget* page) {
        auto* verbosity = Find<QSlider>(page, Page::IDC_VERBOSITY_SLIDER);
        auto* timeout = Find<QSlider>(page, Page::IDC_TIME_OUT_SLIDER);
        auto* identify = Find<QCheckBox>(page, Page::IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX);
        ASSERT_TRUE(verbosity && timeout && identify);
        EXPECT_EQ(verbosity->value(), 1);

        // Shown again, the page reads what the other manager set.
        ASSERT_FALSE(other.WriteVerbosity(3).IsError());
        ReactivatePage();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(verbosity->value(), 3);

        // The cases run in order on one panel, each starting from what the last one left. In the
        // first the page has read 3, the other manager writes 0 and the user drags to 4: before
        // writing, the page reads 0, sees that it is not 3, and asks. "No" leaves 0 on the server
        // and brings the slider back to 0.
        const struct
        {
            const char* name;
            std::function<void()> otherWrites;
            std::function<void()> userChanges;
            const char* answer; // null: no question
            const char* question;
            std::function<int()> server;
            std::function<int()> shown;
            int expected;
        } cases[] = {
            {"verbosity kept", [&] { other.WriteVerbosity(0); }, [&] { DragHandle(verbosity, verbosity->width()); },
             "No", "Another manager changed the verbosity from 3 to 0 since this page read it.\nReplace it with 4?",
             [&] { return other.GetVerbosity(); }, [&] { return verbosity->value(); }, 0},
            {"time-out replaced", [&] { other.WriteTimeout(300); },
             [&] {
                 // One key makes 180 into 181, read out as "3 minutes 1 second", while the other
                 // manager has written 300, "5 minutes". "Yes" then puts 181 on the server.
                 timeout->setFocus();
                 QTest::keyClick(timeout, Qt::Key_Right);
             },
             "Yes",
             "Another manager changed the time-out from 3 minutes to 5 minutes since this page read it.\n"
             "Replace it with 3 minutes 1 second?",
             [&] { return other.GetTimeout(); }, [&] { return timeout->value(); }, 181},
            // The other manager already set what the user chose: nothing to ask.
            {"box set alike", [&] { other.WriteIdentifyReconnectingClients(true); }, [&] { identify->click(); },
             nullptr, nullptr, [&] { return other.GetIdentifyReconnectingClients() ? 1 : 0; },
             [&] { return identify->isChecked() ? 1 : 0; }, 1},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Alert lines pile up over the cases, so each case compares with the count before it:
            // one more when a question is expected, none otherwise.
            const size_t alerts = m_Alerts.Lines().size();
            // The other manager has to write after the page's last read and before the user's
            // change. Had the page read the new value already, there would be no difference to ask
            // about.
            c.otherWrites();
            if (c.answer)
                m_Alerts.AnswerWith(c.answer);
            c.userChanges();
            // Idle alone is not enough for the time-out case, where the page may be idle until the
            // slider has rested. The queued answer stays pending until the question has come,
            // which holds the wait open; the box case queues none and relies on its click being
            // sent at once.
            ASSERT_TRUE(PumpEventsUntil([&] { return !m_Page->IsBusy() && m_Alerts.PendingAnswers() == 0; }));
            ASSERT_EQ(m_Alerts.Lines().size(), alerts + (c.answer ? 1 : 0));
            if (c.answer)
            {
                EXPECT_NE(m_Alerts.Lines().back().find(c.question), std::string::npos) << m_Alerts.Lines().back();
            }
            // Both sides are compared, since the control must end on what the server holds
            // whichever way the question was answered.
            EXPECT_EQ(c.server(), c.expected);
            EXPECT_EQ(c.shown(), c.expected);
        }
    });
}

TEST_F(ServerOptionsPage, AnotherRunningServerIsReadAndWrittenInsteadOfTheFirst)
{
    StartServer();
    // The fake is the second server and the real one the first. The three options differ between
    // them, 3 against 1, 420 against 180 and on against off, so a page still showing the first
    // server's values fails each check.
    TestSupport::FakeQuorvisServer other;
    TestSupport::FakeManagement management(other);
    management.SetVariable("VERBOSITY", "3");
    management.SetVariable("TIMEOUT", "420");
    management.SetVariable("IDENTIFY_RECONNECTING_CLIENTS", "1");
    management.SetVariable("PORT", std::to_string(other.Port()));
    QuorvisManagerClient first(QVServerAddress("127.0.0.1", m_Server.Port()));
    RunWithPage([&](QVControlPanelApp& panel, QWidget*, QWidget* page) {
        auto* verbosity = Find<QSlider>(page, Page::IDC_VERBOSITY_SLIDER);
        auto* timeout = Find<QSlider>(page, Page::IDC_TIME_OUT_SLIDER);
        auto* identify = Find<QCheckBox>(page, Page::IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX);
        EXPECT_EQ(verbosity->value(), 1);
        EXPECT_FALSE(identify->isChecked());

        // As Set Quorvis Address does: both run, so no running edge comes.
        ASSERT_TRUE(PanelTest::SwitchServer(panel, other.AddressText()));
        ASSERT_TRUE(Settle());
        EXPECT_EQ(verbosity->value(), 3);
        EXPECT_EQ(timeout->value(), 420);
        EXPECT_TRUE(identify->isChecked());
        EXPECT_EQ(m_Page->GetPort(), other.Port());

        // Past the left end, so 3 becomes 0. The value is looked up in the fake's own store and
        // the first server is asked as well, to show that the write went to the new server and to
        // no other.
        DragHandle(verbosity, -verbosity->width());
        ASSERT_TRUE(Settle());
        EXPECT_EQ(management.Variable("VERBOSITY"), "0");
        EXPECT_EQ(first.GetVerbosity(), 1);
        EXPECT_TRUE(m_Alerts.Lines().empty());
    });
}

TEST_F(ServerOptionsPage, APausedServerKeepsTheWindowAnsweringWhileTheChangeWaits)
{
    StartServer();
    RunWithPage([&](QVControlPanelApp&, QWidget*, QWidget* page) {
        auto* verbosity = Find<QSlider>(page, Page::IDC_VERBOSITY_SLIDER);
        // The failure's alert is answered whenever it comes: the change's wait runs from
        // the drag on, however long the steps below take.
        m_Alerts.AnswerWith("OK");
        // SIGSTOP freezes the process but leaves its socket open, so requests queue up there
        // unanswered. That is a server that hangs, not one that is gone.
        ASSERT_TRUE(m_Server.Signal(SIGSTOP));
        DragHandle(verbosity, verbosity->width());
        ReactivatePage();
        // Handled while the paused server holds the change: the GUI thread is free.
        bool handled = false;
        bool busyWhenHandled = false;
        // A zero timer fires only when the event loop turns, so its running shows that the GUI
        // thread is not blocked. Whether the page is busy is noted inside it, because by the time
        // the pump returns the change might be over.
        QTimer::singleShot(0, [&] {
            handled = true;
            busyWhenHandled = m_Page->IsBusy();
        });
        EXPECT_TRUE(PumpEventsUntil([&] { return handled; }));
        EXPECT_TRUE(busyWhenHandled);
        EXPECT_TRUE(StateLine(page).contains("Sending the change to the Quorvis...")) << StateLine(page).toStdString();

        // The change fails with its reason; the value is unknown until the server answers
        // the read queued behind it, and nothing was written.
        ASSERT_TRUE(PumpEventsUntil([&] { return m_Alerts.Lines().size() == 1; }));
        EXPECT_NE(m_Alerts.Lines()[0].find("The verbosity could not be changed.\n"), std::string::npos)
            << m_Alerts.Lines()[0];
        EXPECT_NE(m_Alerts.Lines()[0].find("No answer from 127.0.0.1:"), std::string::npos) << m_Alerts.Lines()[0];
        EXPECT_FALSE(verbosity->isEnabled());
        // Resumed before Settle, so that the queued read gets an answer and the slider becomes
        // known again.
        ASSERT_TRUE(m_Server.Signal(SIGCONT));
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(verbosity->isEnabled());
        // Still 1 and not the 4 of the drag. A write sent to the paused server could have been
        // carried out on waking, so this also shows that none was left waiting for it.
        EXPECT_EQ(verbosity->value(), 1);
    });
}

// Past the monitor's period (10 s), for a read that comes while the server restarts.
const int kMonitorWaitMs = 30000;

TEST_F(ServerOptionsPage, ChangePortMovesTheServerFirstThenClosesTheClientsAndRestartsItThere)
{
    StartServer();
    TestSupport::RawUdpPeer copy;
    ASSERT_TRUE(Join(copy));
    // Has to be free for both UDP and TCP; otherwise the server could be refused the move, which
    // is the case of the next test.
    const uint16_t newPort = TestSupport::FreeUdpAndTcpPort();
    RunWithPage([&](QVControlPanelApp& panel, QWidget*, QWidget* page) {
        // Queued before the click, which opens the dialog. That no answer is left over afterwards
        // shows that the dialog came up and took the new port.
        m_Dialogs.Answer()
            .Type(Control::Name("IDC_NEW_PORT_EDIT"), QString::number(newPort))
            .Click(Control::Text("OK"));
        Find<QPushButton>(page, Page::IDC_CHANGE_PORT_BUTTON)->click();
        EXPECT_EQ(m_Dialogs.PendingAnswers(), 0);
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(m_Alerts.Lines().empty());
        // The copy is closed from the port it knows: the server closes its clients
        // there before it moves.
        TestSupport::Datagram notice;
        ASSERT_TRUE(copy.ReceiveTag(QVTag::ClosingNotice, notice, kEventWaitMs));
        // m_Server.Port() still gives the port the server was started on. A notice from the new
        // port would mean that the server had moved before closing its clients.
        EXPECT_EQ(notice.from.port, m_Server.Port());
        // The server restarted there: its log starts afresh on the new port.
        EXPECT_TRUE(TestSupport::QuorvisServerRunner::WaitForLogLine("Port:             " + std::to_string(newPort),
                                                                     kEventWaitMs));
        // Looked at only after the new port's line has appeared, so this reads the restarted
        // server's log; a line about the port being set would mean that the old log had gone on.
        EXPECT_EQ(TestSupport::QuorvisServerRunner::LogText().find("Set port to"), std::string::npos);

        EXPECT_EQ(PreferenceText::ToUtf8(panel.GetServerAddress()), PanelTest::LoopbackAddress(newPort));
        EXPECT_EQ(panel.GetManager()->GetAddress().GetPort(), newPort);
        // The panel's reads of the moved server run beside the GUI thread (the first may
        // come while it restarts; the monitor's next one then finds it running).
        QVServerStatus status;
        // GetStatus hands over the manager's latest snapshot, which may still be from the restart.
        // The wait covers three monitor periods of 10 s, lengthened for slower builds, so one
        // missed read does not fail the test.
        EXPECT_TRUE(TestSupport::PumpEventsUntil(
            [&] {
                panel.GetManager()->GetStatus(status);
                return status.m_Valid && status.m_State != SERVER_STOPPED;
            },
            TestSupport::ScaledForBuild(kMonitorWaitMs)));
        QuorvisManagerClient moved(QVServerAddress("127.0.0.1", newPort));
        EXPECT_EQ(moved.GetPort(), newPort);
    });
    // Checked after RunPanel has returned, so the new address is shown to outlive the panel and
    // will be used at its next start.
    EXPECT_EQ(PanelTest::StoredServer(), PanelTest::LoopbackAddress(newPort));
}

TEST_F(ServerOptionsPage, APortTheServerCannotTakeClosesNothingSaysWhyAndIsNotKept)
{
    StartServer();
    TestSupport::RawUdpPeer copy;
    ASSERT_TRUE(Join(copy));
    // Another program holds the port.
    TestSupport::RawUdpPeer squatter;
    const uint16_t oldPort = m_Server.Port();
    RunWithPage([&](QVControlPanelApp& panel, QWidget*, QWidget* page) {
        // The squatter's socket holds this port, so the server's attempt to bind it has to fail.
        m_Dialogs.Answer()
            .Type(Control::Name("IDC_NEW_PORT_EDIT"), QString::number(squatter.Port()))
            .Click(Control::Text("OK"));
        // The steps run in order: the picture must be taken while the alert is open, before OK
        // closes it.
        m_Alerts.Answer()
            .Run([](QWidget* alert) { PanelTest::SaveScreenshot(alert, "ControlPanel-alert-port-refused"); })
            .Click(Control::Text("OK"));
        Find<QPushButton>(page, Page::IDC_CHANGE_PORT_BUTTON)->click();
        ASSERT_TRUE(Settle());
        ASSERT_EQ(m_Alerts.Lines().size(), 1u);
        // A recorded alert is its title, text and answer joined by "|". Error 98 is Linux's number
        // for an address in use, so the expected text belongs to that platform.
        EXPECT_EQ(m_Alerts.Lines()[0], "Marovant 7 Quorvis Control Panel|"
                                       "An error occured while trying to change the Quorvis's port.\n"
                                       "Could not connect/bind to socket. E314\n"
                                       "Error creating socket: 98\n"
                                       "Address already in use (error 98)|OK");

        // Nothing was closed, the panel stays where it was, and the dialog offers the old port.
        EXPECT_EQ(ReadStatus(oldPort).m_ClientCount, 1);
        // Takes what has already arrived, without waiting, until Receive finds nothing more. Other
        // messages may be among it, so only the closing notice counts as a failure.
        for (TestSupport::Datagram datagram; copy.Receive(datagram, 0);)
            EXPECT_NE(datagram.Tag(), QVTag::ClosingNotice);
        EXPECT_EQ(panel.GetManager()->GetAddress().GetPort(), oldPort);
        EXPECT_EQ(PreferenceText::ToUtf8(panel.GetServerAddress()), PanelTest::LoopbackAddress(oldPort));
        // The dialog is opened a second time just to read its edit field; Cancel leaves the port
        // alone.
        m_Dialogs.Answer()
            .Run([&](QWidget* dialog) {
                auto* edit = qobject_cast<QLineEdit*>(Control::Name("IDC_NEW_PORT_EDIT").FindIn(dialog));
                ASSERT_TRUE(edit);
                EXPECT_EQ(edit->text(), QString::number(oldPort));
            })
            .Click(Control::Text("Cancel"));
        Find<QPushButton>(page, Page::IDC_CHANGE_PORT_BUTTON)->click();
    });
}

TEST_F(ServerOptionsPage, AChangeTheServerCannotStoreIsShownAndTheControlGoesBack)
{
    StartServer();
    QuorvisManagerClient second(QVServerAddress("127.0.0.1", m_Server.Port()));
    RunWithPage([&](QVControlPanelApp&, QWidget*, QWidget* page) {
        auto* verbosity = Find<QSlider>(page, Page::IDC_VERBOSITY_SLIDER);
        auto* timeout = Find<QSlider>(page, Page::IDC_TIME_OUT_SLIDER);
        auto* readout = Find<QLabel>(page, Page::IDC_TIME_OUT_READ_OUT_STATIC);
        auto* identify = Find<QCheckBox>(page, Page::IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX);
        ASSERT_TRUE(verbosity && timeout && readout && identify);
        // A folder where the server's settings file goes: it can save nothing.
        const std::string store = TestSupport::QuorvisServerRunner::MachineStorePath();
        // The file has to go first, since mkdir fails on a path that exists. Both calls must
        // succeed, or the server could still save and the refusals below would not come.
        ASSERT_EQ(::unlink(store.c_str()), 0);
        ASSERT_EQ(::mkdir(store.c_str(), 0700), 0);
        // Builds the whole expected alert from the option's name, so the three refusals differ in
        // that name alone.
        const auto refused = [](const std::string& what) {
            return "Marovant 7 Quorvis Control Panel|The " + what +
                   " could not be changed.\n"
                   "The Quorvis could not save its settings. E301\n"
                   "Error saving settings|OK";
        };

        m_Alerts.Answer()
            .Run([](QWidget* alert) { PanelTest::SaveScreenshot(alert, "ControlPanel-alert-option-refused"); })
            .Click(Control::Text("OK"));
        // The drag itself takes the slider from 1 to 4, so finding 1 after Settle means that the
        // page put the old value back.
        DragHandle(verbosity, verbosity->width());
        ASSERT_TRUE(Settle());
        EXPECT_EQ(verbosity->value(), 1);

        m_Alerts.AnswerWith("OK");
        timeout->setFocus();
        QTest::keyClick(timeout, Qt::Key_PageUp);
        // Waits for the second alert instead of an idle page, because the key's change is not sent
        // until the slider has rested.
        EXPECT_TRUE(PumpEventsUntil([&] { return m_Alerts.Lines().size() == 2; }));
        EXPECT_EQ(timeout->value(), 180);
        EXPECT_EQ(readout->text(), "3 minutes");

        m_Alerts.AnswerWith("OK");
        identify->click();
        ASSERT_TRUE(Settle());
        EXPECT_FALSE(identify->isChecked());

        // Comparing the whole list also checks the number and the order: one alert for each change
        // and none besides.
        EXPECT_EQ(m_Alerts.Lines(), (std::vector<std::string>{refused("verbosity"), refused("time-out"),
                                                              refused("client id of reconnecting clients")}));
        // The server kept what it had.
        EXPECT_EQ(second.GetVerbosity(), 1);
        // Asked of the server itself, because controls that go back could hide a value which the
        // server had changed in memory but failed to save.
        EXPECT_EQ(second.GetTimeout(), 180);
        EXPECT_FALSE(second.GetIdentifyReconnectingClients());
    });
}

TEST_F(ServerOptionsPage, RunTestOpensNumberedClientsThatCloseAloneOrAllAtOnce)
{
    StartServer();
    RunWithPage([&](QVControlPanelApp&, QWidget*, QWidget* page) {
        auto* count = Find<QSpinBox>(page, Page::IDC_NUM_CLIENTS_TO_SIMULATE_EDIT);
        auto* run = Find<QPushButton>(page, Page::IDC_RUN_TEST_BUTTON);
        auto* closeAll = Find<QPushButton>(page, Page::IDC_CLOSE_TEST_WINDOWS_BUTTON);
        ASSERT_TRUE(count && run && closeAll);
        EXPECT_EQ(count->value(), 5);

        count->setValue(2);
        run->click();
        // Shown at once, saying what it waits for; the answers come to the windows.
        std::vector<QWidget*> waiting;
        // No events are pumped between the click and this loop, so it sees the state the click
        // left: one window, still without its answer, although two clients were asked for.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle() == "Test Client")
                waiting.push_back(widget);
        ASSERT_EQ(waiting.size(), 1u);
        EXPECT_TRUE(LogOf(waiting[0]).contains("Waiting up to 4 s for the server's answer..."))
            << LogOf(waiting[0]).toStdString();
        std::vector<QWidget*> windows;
        // The list is assigned inside the condition, so when the wait ends windows holds the very
        // set that satisfied it.
        EXPECT_TRUE(PumpEventsUntil([&] { return (windows = TestClientWindows()).size() == 2u; }));
        ASSERT_EQ(windows.size(), 2u);
        EXPECT_EQ(ReadStatus(m_Server.Port()).m_ClientCount, 2);
        for (QWidget* window : windows)
        {
            SCOPED_TRACE(window->windowTitle().toStdString());
            EXPECT_TRUE(window->windowTitle().endsWith(" RUNNING"));
            EXPECT_TRUE(LogOf(window).contains("SUCCESS: Received authorisation, clientID: "));
            // Polled, because the colour appears when the window next repaints, which can be later
            // than its change of title.
            EXPECT_TRUE(PumpEventsUntil(
                [&] { return TestSupport::ColorAt(window->grab().toImage(), 4, 4) == kStudentColour; }));
        }
        EXPECT_TRUE(closeAll->isEnabled());

        // A second run goes on from the numbers of the first: the computer names end in them.
        count->setValue(1);
        run->click();
        EXPECT_TRUE(PumpEventsUntil([&] { return (windows = TestClientWindows()).size() == 3u; }));
        ASSERT_EQ(windows.size(), 3u);
        QStringList titles;
        for (QWidget* window : windows)
            titles << window->windowTitle();
        // Two clients from the first run and one from the second must make 0, 1 and 2; numbering
        // that began again would give 0 twice and no 2.
        for (int number : {0, 1, 2})
        {
            SCOPED_TRACE(number);
            // The number sought stands just before " #"; the digits after the # are a separate
            // number and may be anything.
            const QRegExp named(QString("^Client: .*%1 #\\d+ RUNNING$").arg(number));
            // Equal first and last positions mean at most one match, but both are -1 when there is
            // none, so the next check is needed for exactly one.
            EXPECT_EQ(titles.indexOf(named), titles.lastIndexOf(named)) << titles.join('|').toStdString();
            EXPECT_GE(titles.indexOf(named), 0) << titles.join('|').toStdString();
        }

        // The close box: the window goes once its close event is over.
        QPointer<QWidget> closed = windows[0];
        // A QPointer turns null when its widget is deleted, so it can still be asked afterwards.
        // The plain pointer in windows[0] cannot, and the list is not used again after this.
        closed->close();
        EXPECT_TRUE(closed);
        EXPECT_TRUE(PumpEventsUntil([&] { return closed.isNull(); }));
        EXPECT_EQ(TestClientWindows().size(), 2u);

        // Checked without pumping events: the windows must be out of sight when the click returns,
        // and the server's client count must have fallen to 0.
        closeAll->click();
        EXPECT_TRUE(TestClientWindows().empty());
        EXPECT_FALSE(closeAll->isEnabled());
        EXPECT_EQ(ReadStatus(m_Server.Port()).m_ClientCount, 0);

        count->setValue(0);
        run->click();
        EXPECT_TRUE(TestClientWindows().empty());
    });
}
