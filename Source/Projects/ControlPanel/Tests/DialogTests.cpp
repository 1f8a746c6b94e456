// The server-address, server-choice and send-message dialogs, run modally against the
// real server on a free loopback port and answered by the responders; the address
// dialog also against a dead port and a server that does not take this computer as a
// manager.
#include "Gui/Drawing/QtStringBridge.h"
#include "Projects/ControlPanel/ChooseServerDialog.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/QVServerConnection.h"
#include "Projects/ControlPanel/SendMessageDialog.h"
#include "Projects/ControlPanel/SetHostDialog.h"
#include "Projects/ControlPanel/Tests/PanelDialogSupport.h"
#include "TestSupport/Gui/PumpEvents.h"
#include "TestSupport/QuorvisServerRunner.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <csignal>
#include <vector>

using PanelTest::IsOkEnabled;
using PanelTest::LoopbackAddress;
using PanelTest::SaveScreenshot;
using TestSupport::Control;

namespace {

using PanelDialogTest = PanelTest::PanelDialogTest;

const std::string kConnectFailed = "An error occured while attempting to connect to the Quorvis.  Ensure that this "
                                   "IP address is allowed as a manager.";
// A bound for a loaded machine; the waits end as soon as the thing happens.
const int kWaitMs = 30000;
// Within the wait for a server that does not answer.
const int kDuringTheWaitMs = 500;

QLineEdit* Field(QWidget* modal, int id)
{
    return qobject_cast<QLineEdit*>(Control::Id(id).FindIn(modal));
}

class SetHostTest : public PanelTest::PanelDialogTest
{
protected:
    void SetUp() override
    {
        PanelDialogTest::SetUp();
        ASSERT_TRUE(m_Server.Start());
    }

    TestSupport::QuorvisServerRunner m_Server{QUORVIS_BINARY};
};

} // namespace

TEST_F(SetHostTest, OkNeedsAHostOfMoreThanBlanksAndAPortFrom1To65535)
{
    QVControlPanelApp& panel = MakePanel(m_Server.Port());
    SetHostDialog dialog(nullptr, &panel);
    auto& answer = m_Dialogs.Answer().Run([&](QWidget* modal) {
        // Managing this machine: the box is ticked and the host is not typed.
        EXPECT_EQ("127.0.0.1", Field(modal, SetHostDialog::IDC_HOST_EDIT)->text());
        EXPECT_EQ(QString::number(m_Server.Port()), Field(modal, SetHostDialog::IDC_PORT_EDIT)->text());
        EXPECT_TRUE(
            qobject_cast<QCheckBox*>(Control::Id(SetHostDialog::IDC_LOCALHOST_CHECKBOX).FindIn(modal))->isChecked());
        EXPECT_FALSE(Field(modal, SetHostDialog::IDC_HOST_EDIT)->isEnabled());
        EXPECT_TRUE(IsOkEnabled(modal));
        SaveScreenshot(modal, "ControlPanel-set-host");
    });
    answer.Click(Control::Id(SetHostDialog::IDC_LOCALHOST_CHECKBOX)).Run([](QWidget* modal) {
        EXPECT_TRUE(Field(modal, SetHostDialog::IDC_HOST_EDIT)->isEnabled());
    });

    struct Row
    {
        const char* host;
        const char* port;
        bool ok;
    };
    // A host too long for any name still counts as typed: connecting decides.
    const std::string longHost(300, 'h');
    const Row rows[] = {
        {"127.0.0.1", "7000", true},   {"", "7000", false},         {"   ", "7000", false},
        {"127.0.0.1", "", false},      {"127.0.0.1", "0", false},   {"127.0.0.1", "65536", false},
        {"127.0.0.1", "70000", false}, {"127.0.0.1", "12a", false}, {"127.0.0.1", "65535", true},
        {longHost.c_str(), "1", true},
    };
    for (const Row& row : rows)
    {
        const std::string trace = std::string("'") + row.host + "' '" + row.port + "'";
        answer.SetText(Control::Id(SetHostDialog::IDC_HOST_EDIT), row.host)
            .SetText(Control::Id(SetHostDialog::IDC_PORT_EDIT), row.port)
            .Run([row, trace](QWidget* modal) {
                SCOPED_TRACE(trace);
                EXPECT_EQ(row.ok, IsOkEnabled(modal));
            });
    }
    answer.Click(Control::Text("Cancel"));
    EXPECT_FALSE(dialog.DoModal());
    EXPECT_EQ(LoopbackAddress(m_Server.Port()), ManagedAddress());
}

TEST_F(SetHostTest, EachWayOfNotAnsweringIsToldApartAndTheDialogStaysOpen)
{
    // A server that answers this computer as a client but not as a manager.
    TestSupport::QuorvisServerRunner notManaged(QUORVIS_BINARY);
    notManaged.SetList("ManagerAccess", {"10.9.9.9"});
    ASSERT_TRUE(notManaged.Start());
    const uint16_t deadPort = PanelTest::DeadPort();
    const std::string heading = "Marovant 7 Quorvis Control Panel|";
    const struct
    {
        std::string host;
        uint16_t port;
        std::string alert;
        std::string screenshot;
        bool waits; // for an answer that does not come
    } cases[] = {
        // No look-up is made for a text no host can be named.
        {"no such host!", m_Server.Port(),
         heading + "A Quorvis could not be found at this address.\nHost \"no such host!\" not found|OK",
         "ControlPanel-alert-host-not-found", false},
        {"127.0.0.1", deadPort,
         heading + "An error occured while trying to connect to the Quorvis.\nNo answer from 127.0.0.1:" +
             std::to_string(deadPort) + " within 2 s|OK",
         "ControlPanel-alert-no-answer", true},
        {"127.0.0.1", notManaged.Port(),
         heading + kConnectFailed + "\nThis computer is not on the server's manager list|OK",
         "ControlPanel-alert-not-a-manager", true},
    };
    QVControlPanelApp& panel = MakePanel(m_Server.Port());
    ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return !panel.IsReadingFirstStatus(); }, kWaitMs));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.host + ":" + std::to_string(c.port));
        SetHostDialog dialog(nullptr, &panel);
        // While the server is asked the dialog goes on handling events: it says that it
        // connects and takes no input.
        bool connecting = false;
        m_Dialogs.Answer()
            .Click(Control::Id(SetHostDialog::IDC_LOCALHOST_CHECKBOX))
            .SetText(Control::Id(SetHostDialog::IDC_HOST_EDIT), QString::fromStdString(c.host))
            .SetText(Control::Id(SetHostDialog::IDC_PORT_EDIT), QString::number(c.port))
            .Run([&](QWidget* modal) {
                if (!c.waits)
                    return;
                QTimer::singleShot(kDuringTheWaitMs, modal, [&connecting, modal] {
                    QWidget* label = Control::Id(SetHostDialog::IDC_CONNECTING_STATIC).FindIn(modal);
                    connecting = label && label->isVisible() && !IsOkEnabled(modal) &&
                                 !Field(modal, SetHostDialog::IDC_PORT_EDIT)->isEnabled();
                    SaveScreenshot(modal, "ControlPanel-set-host-connecting");
                });
            })
            .Click(Control::Text("OK"));
        m_Alerts.Answer().Run([&](QWidget* alert) { SaveScreenshot(alert, c.screenshot); }).Click(Control::Text("OK"));
        // Still open after the message, ready for another try; the panel kept its server.
        m_Dialogs.Answer()
            .Run([&](QWidget* modal) {
                EXPECT_FALSE(Control::Id(SetHostDialog::IDC_CONNECTING_STATIC).FindIn(modal)->isVisible());
                EXPECT_TRUE(IsOkEnabled(modal));
                EXPECT_EQ(LoopbackAddress(m_Server.Port()), ManagedAddress());
                EXPECT_EQ(1, Snapshot().m_Valid);
            })
            .Click(Control::Text("Cancel"));
        const size_t before = m_Alerts.Lines().size();
        EXPECT_FALSE(dialog.DoModal());
        ASSERT_EQ(before + 1, m_Alerts.Lines().size());
        EXPECT_EQ(c.alert, m_Alerts.Lines().back());
        EXPECT_EQ(c.waits, connecting);
    }
}

TEST_F(SetHostTest, AServerThatAnswersIsKeptAndStoredAtExit)
{
    TestSupport::QuorvisServerRunner other(QUORVIS_BINARY);
    ASSERT_TRUE(other.Start());
    PanelTest::StoreServer(LoopbackAddress(m_Server.Port()));
    PanelTest::RunPanel([&](QVControlPanelApp& panel) {
        SetHostDialog dialog(panel.GetMainWindow(), &panel);
        m_Dialogs.Answer()
            .Type(Control::Id(SetHostDialog::IDC_PORT_EDIT), QString::number(other.Port()))
            .Click(Control::Text("OK"));
        EXPECT_TRUE(dialog.DoModal());
        EXPECT_EQ(LoopbackAddress(other.Port()), PreferenceText::ToUtf8(panel.GetServerAddress()));
        EXPECT_EQ(other.Port(), panel.GetManager()->GetAddress().GetPort());
    });
    EXPECT_EQ(LoopbackAddress(other.Port()), PanelTest::StoredServer());
}

// The switch to a server that answered its probe waits on nothing: with the new server
// paused, it returns before the status is read, and the read follows beside the GUI
// thread once the server goes on.
TEST_F(SetHostTest, TheSwitchWaitsOnNothingAndTheStatusIsReadBesideTheGuiThread)
{
    TestSupport::QuorvisServerRunner other(QUORVIS_BINARY);
    ASSERT_TRUE(other.Start());
    QVControlPanelApp& panel = MakePanel(m_Server.Port());
    ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return !panel.IsReadingFirstStatus(); }, kWaitMs));
    const QVServerProbe probe =
        ProbeServer(QVServerAddress("127.0.0.1", other.Port()), SetHostDialog::kReplyTimeoutSeconds);
    ASSERT_TRUE(IsManageable(probe));
    ASSERT_TRUE(other.Signal(SIGSTOP));
    EXPECT_TRUE(SwitchManagedServer(&panel, PreferenceText::FromUtf8(LoopbackAddress(other.Port())), probe));
    // The server cannot have answered yet: the switch did not wait for it.
    EXPECT_TRUE(panel.IsReadingFirstStatus());
    EXPECT_EQ(0, Snapshot().m_Valid);
    EXPECT_EQ(LoopbackAddress(other.Port()), ManagedAddress());
    ASSERT_TRUE(other.Signal(SIGCONT));
    // Read once the server goes on: by that read, or where the machine held this test
    // past the read's wait, by the monitor's next one.
    ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return Snapshot().m_Valid == 1; }, kWaitMs));
    EXPECT_EQ(other.Port(), panel.GetManager()->GetAddress().GetPort());

    // A probe that found the server cannot be managed changes nothing.
    QVServerProbe refused;
    refused.outcome = QVServerProbe::NOT_A_MANAGER;
    EXPECT_FALSE(SwitchManagedServer(&panel, PreferenceText::FromUtf8(LoopbackAddress(m_Server.Port())), refused));
    EXPECT_EQ(LoopbackAddress(other.Port()), ManagedAddress());
}

TEST_F(PanelDialogTest, ChooseServerOffersTheTextsAsTheyStandWithTheFirstSelected)
{
    m_Application = std::make_unique<QVControlPanelApp>();
    const std::vector<Kel::String> texts = {L"127.0.0.1(7312) (localhost)", L"<b>bold</b>(1) ()",
                                            L"10.0.0.9(7312) (lab)"};
    {
        ChooseServerDialog dialog(nullptr, &texts);
        m_Dialogs.Answer()
            .Run([](QWidget* modal) {
                QListWidget* list = modal->findChild<QListWidget*>("IDC_SERVERS_LISTBOX");
                ASSERT_TRUE(list);
                ASSERT_EQ(3, list->count());
                EXPECT_TRUE(list->item(0)->isSelected());
                EXPECT_EQ("<b>bold</b>(1) ()", list->item(1)->text());
                const QString prompt = modal->findChild<QLabel*>("IDC_NUM_SERVERS_STATIC")->text();
                EXPECT_TRUE(prompt.startsWith("3 Quorviss have been found on your network.")) << prompt.toStdString();
                SaveScreenshot(modal, "ControlPanel-choose-server");
            })
            .Click(Control::Text("OK"));
        EXPECT_TRUE(dialog.DoModal());
        EXPECT_EQ(0, dialog.GetSelectedIndex());
    }
    {
        ChooseServerDialog dialog(nullptr, &texts);
        m_Dialogs.Answer()
            .Run([](QWidget* modal) { modal->findChild<QListWidget*>("IDC_SERVERS_LISTBOX")->setCurrentRow(2); })
            .Click(Control::Text("OK"));
        EXPECT_TRUE(dialog.DoModal());
        EXPECT_EQ(2, dialog.GetSelectedIndex());
    }
    {
        ChooseServerDialog dialog(nullptr, &texts);
        m_Dialogs.Answer()
            .Run([](QWidget* modal) { modal->findChild<QListWidget*>("IDC_SERVERS_LISTBOX")->clearSelection(); })
            .Click(Control::Text("OK"));
        EXPECT_TRUE(dialog.DoModal());
        EXPECT_EQ(-1, dialog.GetSelectedIndex());
    }
    {
        ChooseServerDialog dialog(nullptr, &texts);
        m_Dialogs.Answer().Click(Control::Text("Cancel"));
        EXPECT_FALSE(dialog.DoModal());
        EXPECT_EQ(-1, dialog.GetSelectedIndex());
    }
}

TEST_F(PanelDialogTest, SendMessageKeepsTheTrimmedTextAndNeedsMoreThanBlanks)
{
    m_Application = std::make_unique<QVControlPanelApp>();
    SendMessageDialog dialog(nullptr);
    m_Dialogs.Answer()
        .Run([](QWidget* modal) {
            EXPECT_FALSE(IsOkEnabled(modal));
            EXPECT_EQ(Field(modal, SendMessageDialog::IDC_MESSAGE_EDIT), modal->focusWidget());
        })
        .Type(Control::Id(SendMessageDialog::IDC_MESSAGE_EDIT), "   ")
        .Run([](QWidget* modal) { EXPECT_FALSE(IsOkEnabled(modal)); })
        .Type(Control::Id(SendMessageDialog::IDC_MESSAGE_EDIT), "  Save your work now  ")
        .Run([](QWidget* modal) {
            EXPECT_TRUE(IsOkEnabled(modal));
            SaveScreenshot(modal, "ControlPanel-send-message");
        })
        .Click(Control::Text("OK"));
    EXPECT_TRUE(dialog.DoModal());
    EXPECT_EQ("Save your work now", ToQString(dialog.GetMessage()).toStdString());

    SendMessageDialog cancelled(nullptr);
    m_Dialogs.Answer()
        .Type(Control::Id(SendMessageDialog::IDC_MESSAGE_EDIT), "never sent")
        .Click(Control::Text("Cancel"));
    EXPECT_FALSE(cancelled.DoModal());
    EXPECT_TRUE(cancelled.GetMessage().IsEmpty());
}
