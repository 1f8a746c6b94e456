// The teacher-password dialog against the real server: the local checks, the server's
// answers, the teacher role a copy of the program gets afterwards, and a paused server
// that the open dialog waits for without holding the GUI thread.
#include "Projects/ControlPanel/ChangePasswordDialog.h"
#include "Projects/ControlPanel/Tests/PanelDialogSupport.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QuorvisClient.h"
#include "TestSupport/Gui/PumpEvents.h"
#include "TestSupport/HostileServer.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/StandardErrorCapture.h"
#include "Utils/MD5.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <csignal>

using PanelTest::IsOkEnabled;
using PanelTest::SaveScreenshot;
using TestSupport::Control;

namespace {

const int kReplySeconds = 5;
const char kOldPassword[] = "old pass";
const char kChanged[] = "The teacher password has been changed";
const char kInvalid[] = "The current password you have entered is invalid. The password has not been changed";
const char kUnexpected[] = "An unexpected error occured while changing the teacher password";
const char kNoAnswer[] = "Change Teacher's Password: no answer within 5 s; the Quorvis may still carry it out.\n";

// Other messages (polls) may come first; the server's answer comes within a few.
const int kMaxMessages = 10;
// A request to a paused server waits out its reply time.
const int kFailureWaitMs = 60000;

QLineEdit* Field(QWidget* modal, int id)
{
    return qobject_cast<QLineEdit*>(Control::Id(id).FindIn(modal));
}

// Until the server's answer (if one was asked for) was told: the dialog is open for
// more, or ended.
void WaitForTheAnswer(QWidget* modal, int timeoutMs = TestSupport::kPumpWaitMs)
{
    QPointer<QWidget> dialog(modal);
    EXPECT_TRUE(TestSupport::PumpEventsUntil(
        [&] {
            return !dialog || !dialog->isVisible() ||
                   Field(dialog, ChangePasswordDialog::IDC_CURRENT_PASSWORD_EDIT)->isEnabled();
        },
        timeoutMs));
}

class TeacherAnswer : public QuorvisClientCallback
{
public:
    void OnTeacherModeChanged(bool granted) override
    {
        m_Answered = true;
        m_Granted = granted;
    }
    bool m_Answered = false;
    bool m_Granted = false;
};

class PasswordDialogTest : public PanelTest::PanelDialogTest
{
protected:
    void SetUp() override
    {
        PanelDialogTest::SetUp();
        m_Server.SetValue("Password", MD5Hex(AnsiString(kOldPassword)).c_str());
        ASSERT_TRUE(m_Server.Start());
    }

    // Whether a copy of the program that joins now gets the teacher role with the password.
    bool TakesTeacherRole(const char* password)
    {
        TeacherAnswer answer;
        QuorvisClient client(&answer, QVServerAddress("127.0.0.1", m_Server.Port()), "7.1",
                             "teacher-" + std::to_string(++m_Joined), QVProtocol::kProtocolVersion);
        if (client.SendAlive().IsError())
            return false;
        for (int i = 0; i < kMaxMessages && client.GetClientId() <= 0; ++i)
            client.ProcessNextMessage(kReplySeconds);
        client.RequestTeacherPrivilege(MD5Hex(AnsiString(password)).c_str());
        for (int i = 0; i < kMaxMessages && !answer.m_Answered; ++i)
            client.ProcessNextMessage(kReplySeconds);
        EXPECT_TRUE(answer.m_Answered);
        return answer.m_Granted && client.IsTeacher();
    }

    // Types the three texts, clicks OK and waits for what it brings, into the answer.
    static TestSupport::ModalAnswer& Type(TestSupport::ModalAnswer& answer, const QString& current,
                                          const QString& typedNew, const QString& confirm)
    {
        return answer.SetText(Control::Id(ChangePasswordDialog::IDC_CURRENT_PASSWORD_EDIT), current)
            .SetText(Control::Id(ChangePasswordDialog::IDC_NEW_PASSWORD_EDIT), typedNew)
            .SetText(Control::Id(ChangePasswordDialog::IDC_CONFIRM_PASSWORD_EDIT), confirm);
    }
    static void Enter(TestSupport::ModalAnswer& answer, const QString& current, const QString& typedNew,
                      const QString& confirm)
    {
        Type(answer, current, typedNew, confirm).Click(Control::Text("OK")).Run([](QWidget* modal) {
            WaitForTheAnswer(modal);
        });
    }

    TestSupport::QuorvisServerRunner m_Server{QUORVIS_BINARY};
    int m_Joined = 0;
};

} // namespace

TEST_F(PasswordDialogTest, RefusedTextsLeaveTheDialogOpenAndThePasswordAsItWas)
{
    QVControlPanelApp& panel = MakePanel(m_Server.Port());
    ChangePasswordDialog dialog(nullptr, &panel);
    auto& answer = m_Dialogs.Answer()
                       .Run([](QWidget* modal) {
                           EXPECT_FALSE(IsOkEnabled(modal));
                           EXPECT_EQ("IDC_CURRENT_PASSWORD_EDIT", modal->focusWidget()->objectName());
                           for (QLineEdit* field : modal->findChildren<QLineEdit*>())
                               EXPECT_EQ(QLineEdit::Password, field->echoMode());
                       })
                       .Type(Control::Id(ChangePasswordDialog::IDC_CURRENT_PASSWORD_EDIT), " ")
                       .Type(Control::Id(ChangePasswordDialog::IDC_NEW_PASSWORD_EDIT), " ")
                       .Type(Control::Id(ChangePasswordDialog::IDC_CONFIRM_PASSWORD_EDIT), " ")
                       .Run([](QWidget* modal) {
                           EXPECT_FALSE(IsOkEnabled(modal));
                           SaveScreenshot(modal, "ControlPanel-change-password");
                       });
    const QString kNewWithNul = QString("new") + QChar(0) + QString("cut");
    struct Row
    {
        QString current;
        QString typedNew;
        QString confirm;
        const char* message;
    };
    const Row rows[] = {
        {"a", "new", "new2", "The new passwords you have entered do not match"},
        {"same", "same", "same", "The password you have entered is no different to the current password"},
        // Blanks count: this one goes to the server, which knows another password.
        {"same", " same", " same", kInvalid},
        {kOldPassword, QString::fromUtf8("\xd0\x96"), QString::fromUtf8("\xd0\x96"),
         "The password contains characters that cannot be used"},
        // A pasted NUL would cut the new password to "new": refused, never cut.
        {kOldPassword, kNewWithNul, kNewWithNul, "The password contains characters that cannot be used"},
        {QString(kOldPassword) + " ", "new", "new", kInvalid},
    };
    ASSERT_EQ(7, kNewWithNul.size());
    for (const Row& row : rows)
    {
        // Each refusal leaves the dialog open for the next answer.
        Enter(&row == rows ? answer : m_Dialogs.Answer(), row.current, row.typedNew, row.confirm);
        m_Alerts.AnswerWith("OK");
    }
    m_Dialogs.Answer()
        .Run([](QWidget* modal) {
            EXPECT_EQ(
                QString(kOldPassword) + " ",
                qobject_cast<QLineEdit*>(Control::Id(ChangePasswordDialog::IDC_CURRENT_PASSWORD_EDIT).FindIn(modal))
                    ->text());
        })
        .Click(Control::Text("Cancel"));
    EXPECT_FALSE(dialog.DoModal());

    const std::vector<std::string> lines = m_Alerts.Lines();
    ASSERT_EQ(std::size(rows), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(std::string::npos, lines[i].find(rows[i].message)) << lines[i];
    EXPECT_TRUE(TakesTeacherRole(kOldPassword));
}

TEST_F(PasswordDialogTest, TheRightCurrentPasswordMovesTheTeacherRoleToTheNewOne)
{
    QVControlPanelApp& panel = MakePanel(m_Server.Port());
    ChangePasswordDialog dialog(nullptr, &panel);
    auto& answer = m_Dialogs.Answer();
    Enter(answer, kOldPassword, QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"),
          QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"));
    m_Alerts.AnswerWith("OK");
    EXPECT_TRUE(dialog.DoModal());
    ASSERT_EQ(1u, m_Alerts.Lines().size());
    EXPECT_NE(std::string::npos, m_Alerts.Lines()[0].find(kChanged));

    // The digest is of the Windows-1252 bytes: E9 for the e with acute, 80 for the euro.
    EXPECT_TRUE(TakesTeacherRole("caf\xe9 \x80"));
    EXPECT_FALSE(TakesTeacherRole(kOldPassword));
}

TEST_F(PasswordDialogTest, AServerThatDoesNotAnswerIsToldAsNoAnswerNotAsAFailure)
{
    QVControlPanelApp& panel = MakePanel(PanelTest::DeadPort());
    ChangePasswordDialog dialog(nullptr, &panel);
    // The change and the check after it each wait out their reply time.
    Type(m_Dialogs.Answer(), kOldPassword, "new", "new").Click(Control::Text("OK")).Run([](QWidget* modal) {
        WaitForTheAnswer(modal, kFailureWaitMs);
    });
    m_Alerts.AnswerWith("OK");
    m_Dialogs.Answer().Click(Control::Text("Cancel"));
    EXPECT_FALSE(dialog.DoModal());
    ASSERT_EQ(1u, m_Alerts.Lines().size());
    EXPECT_NE(std::string::npos, m_Alerts.Lines()[0].find(kNoAnswer)) << m_Alerts.Lines()[0];
    EXPECT_EQ(std::string::npos, m_Alerts.Lines()[0].find(kUnexpected)) << m_Alerts.Lines()[0];
    EXPECT_TRUE(TakesTeacherRole(kOldPassword));
}

// A refusal in a server's own words reaches standard error written out as the command
// line writes it: no escape sequence of the server's reaches the terminal.
TEST_F(PasswordDialogTest, AServersWordsReachStandardErrorWrittenOut)
{
    TestSupport::HostileServer hostile;
    hostile.HostileTexts();
    QVControlPanelApp& panel = MakePanel(hostile.Server().Port());
    ChangePasswordDialog dialog(nullptr, &panel);
    TestSupport::StandardErrorCapture standardError;
    Enter(m_Dialogs.Answer(), kOldPassword, "new", "new");
    m_Alerts.AnswerWith("OK");
    m_Dialogs.Answer().Click(Control::Text("Cancel"));
    EXPECT_FALSE(dialog.DoModal());
    ASSERT_EQ(1u, m_Alerts.Lines().size());
    const std::string written = standardError.Text();
    EXPECT_NE(std::string::npos, written.find("\\x1B]0;owned\\x07\\x1B[2J\\x1B[31mred\\x0D\\x0Aforged line"))
        << written;
    EXPECT_EQ(std::string::npos, written.find('\x1b')) << written;
}

// A change the paused server did not answer is carried out once it goes on: the dialog
// says that no answer came (never that the change failed), and OK again finds the
// change made instead of calling the current password wrong.
TEST_F(PasswordDialogTest, WithTheServerPausedTheDialogWaitsOpenSaysNoAnswerThenFindsTheChangeMade)
{
    QVControlPanelApp& panel = MakePanel(m_Server.Port());
    ChangePasswordDialog dialog(nullptr, &panel);
    ASSERT_TRUE(m_Server.Signal(SIGSTOP));
    TestSupport::StandardErrorCapture standardError;
    m_Alerts.AnswerWith("OK");
    Type(m_Dialogs.Answer(), kOldPassword, "new", "new").Run([&](QWidget* modal) {
        EXPECT_TRUE(PanelTest::StaysFreeWhile(
            [modal] { qobject_cast<QAbstractButton*>(Control::Text("OK").FindIn(modal))->click(); },
            [modal] { return !Field(modal, ChangePasswordDialog::IDC_CURRENT_PASSWORD_EDIT)->isEnabled(); }, modal));
        // Waiting: nothing to type or press until the answer.
        for (int id : {ChangePasswordDialog::IDC_CURRENT_PASSWORD_EDIT, ChangePasswordDialog::IDC_NEW_PASSWORD_EDIT,
                       ChangePasswordDialog::IDC_CONFIRM_PASSWORD_EDIT})
            EXPECT_FALSE(Field(modal, id)->isEnabled()) << id;
        EXPECT_FALSE(IsOkEnabled(modal));
        EXPECT_FALSE(Control::Text("Cancel").FindIn(modal)->isEnabled());
        SaveScreenshot(modal, "ControlPanel-change-password-waiting");
        WaitForTheAnswer(modal, kFailureWaitMs);
        // Open again with the texts as typed.
        EXPECT_EQ(kOldPassword, Field(modal, ChangePasswordDialog::IDC_CURRENT_PASSWORD_EDIT)->text());
        EXPECT_TRUE(IsOkEnabled(modal));
        ASSERT_EQ(1u, m_Alerts.Lines().size());
        // The server goes on and carries out what it was sent.
        EXPECT_TRUE(m_Server.Signal(SIGCONT));
        EXPECT_TRUE(TakesTeacherRole("new"));
        m_Alerts.AnswerWith("OK");
        qobject_cast<QAbstractButton*>(Control::Text("OK").FindIn(modal))->click();
        WaitForTheAnswer(modal, kFailureWaitMs);
    });
    EXPECT_TRUE(dialog.DoModal());
    ASSERT_EQ(2u, m_Alerts.Lines().size());
    const std::string why = "No answer from 127.0.0.1:" + std::to_string(m_Server.Port()) + " within ";
    for (const std::string& shown : {m_Alerts.Lines()[0], standardError.Text()})
    {
        EXPECT_NE(std::string::npos, shown.find(kNoAnswer)) << shown;
        EXPECT_NE(std::string::npos, shown.find(why)) << shown;
        EXPECT_EQ(std::string::npos, shown.find(kUnexpected)) << shown;
    }
    EXPECT_NE(std::string::npos, m_Alerts.Lines()[1].find(kChanged)) << m_Alerts.Lines()[1];
}
