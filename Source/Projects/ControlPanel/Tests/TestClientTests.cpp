// Simulated client windows against the real server: authorisation, the state colours
// by pixel, the log lines, placement, the teacher role with freezing, and the server's
// notices. Alerts are answered by the alert responder. The log area reads its lines
// back with plain "\n" ends.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/GuiApplication.h"
#include "Gui/Windows/Composite/GenericInputDialog.h"
#include "Gui/Windows/GuiWindowPositioner.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVControlPanelTestClient.h"
#include "Projects/ControlPanel/TeacherPasswordText.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QuorvisManagerClient.h"
#include "TestSupport/FakeQuorvisServer.h"
#include "TestSupport/Gui/AlertResponder.h"
#include "TestSupport/Gui/DialogResponder.h"
#include "TestSupport/Gui/GuiTestEnvironment.h"
#include "TestSupport/Gui/PixelHelpers.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/WaitUntil.h"
#include "Utils/MD5.h"

#include <fstream>
#include <iterator>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using TestSupport::AlertResponder;
using TestSupport::Control;
using TestSupport::DialogResponder;

namespace {

const char kPassword[] = "staffroom";
// Long enough for a loaded machine; every wait ends as soon as its condition holds.
const int kEventWaitMs = 10000;
const int kStartWaitSeconds = 4;
const int kProtocol = 5000;
// Left of every control, inside the client area.
const int kColourX = 4;
const int kColourY = 4;

const QRgb kPink = 0xFFFFCCCC;
const QRgb kGreen = 0xFFCCFF99;
const QRgb kBlue = 0xFF51BAFF;
const QRgb kGrey = 0xFF525252;

class TestClientTest : public testing::Test
{
protected:
    TestClientTest()
    {
        RegisterGuiControls();
        InstallControlPanelModules();
    }

    void StartServer()
    {
        m_Server.SetValue("Password", MD5Hex(kPassword).c_str());
        ASSERT_TRUE(m_Server.Start());
    }

    std::unique_ptr<QVControlPanelTestClient> Open(int number, uint16_t port = 0)
    {
        auto client = std::make_unique<QVControlPanelTestClient>(
            nullptr, QVServerAddress("127.0.0.1", port ? port : m_Server.Port()), number, "", kProtocol);
        client->Show();
        return client;
    }

    // Runs the event loop (and so the windows' timers) until the condition holds.
    template <typename Condition>
    static bool Pump(Condition done)
    {
        return TestSupport::WaitUntil(
            [&] {
                QApplication::processEvents();
                return done();
            },
            kEventWaitMs);
    }

    static std::string Log(QVControlPanelTestClient& client)
    {
        return ToQString(client.GetControlText(ControlId(QVControlPanelTestClient::IDC_LOG))).toStdString();
    }

    static bool LogHas(QVControlPanelTestClient& client, const std::string& text)
    {
        return Log(client).find(text) != std::string::npos;
    }

    static std::string Title(QVControlPanelTestClient& client) { return ToQString(client.GetText()).toStdString(); }

    static QImage Grab(QVControlPanelTestClient& client) { return client.GetWidget().Get()->grab().toImage(); }

    static void Save(QVControlPanelTestClient& client, const std::string& name)
    {
        Grab(client).save(
            QString::fromStdString(TestSupport::GetArtifactPath("screenshots", "ControlPanel-test-client-" + name)));
    }

    static bool IsEnabled(QVControlPanelTestClient& client, int id) { return client.IsControlEnabled(ControlId(id)); }

    static int StudentCount(QVControlPanelTestClient& client)
    {
        return client.GetWidget().Get()->findChild<QComboBox*>()->count();
    }

    // Become teacher with the password typed into the prompt.
    void EnterPassword(QVControlPanelTestClient& client, const QString& password)
    {
        m_Dialogs.Answer()
            .Run([](QWidget* modal) {
                auto* field = qobject_cast<QLineEdit*>(Control::Id(GenericInputDialog::kPasswordFieldId).FindIn(modal));
                ASSERT_TRUE(field);
                EXPECT_TRUE(field->isVisible());
                EXPECT_EQ(field->echoMode(), QLineEdit::Password);
            })
            .SetText(Control::Id(GenericInputDialog::kPasswordFieldId), password)
            .Click(Control::Text("OK"));
        client.OnCommandId(QVControlPanelTestClient::IDC_BECOME_TEACHER);
        ASSERT_EQ(m_Dialogs.PendingAnswers(), 0);
        EXPECT_EQ(m_Dialogs.Seen().back().title, "Enter password");
        EXPECT_EQ(m_Dialogs.Seen().back().texts.front(), "Enter the teacher's password:");
    }

    // The teacher role through the prompt, answered through the window's timer.
    void BecomeTeacher(QVControlPanelTestClient& teacher)
    {
        EnterPassword(teacher, kPassword);
        ASSERT_TRUE(Pump([&] { return LogHas(teacher, "Teacher mode"); })) << Log(teacher);
    }

    // A server, a started teacher window (number 0) and a started student (number 1).
    void OpenClassroom(std::unique_ptr<QVControlPanelTestClient>& teacher,
                       std::unique_ptr<QVControlPanelTestClient>& student)
    {
        StartServer();
        teacher = Open(0);
        student = Open(1);
        ASSERT_TRUE(teacher->SendAliveAndWait(kStartWaitSeconds));
        ASSERT_TRUE(student->SendAliveAndWait(kStartWaitSeconds));
        BecomeTeacher(*teacher);
    }

    GuiApplication m_Application{GuiApplicationInfo(L"Vorn", L"Panel", L"Quorvis Control Panel", L"", L"Preferences",
                                                    L"org.example.TestClientTest", L""),
                                 0, nullptr};
    TestSupport::QuorvisServerRunner m_Server{QUORVIS_BINARY};
    AlertResponder m_Alerts;
    DialogResponder m_Dialogs;
};

} // namespace

TEST_F(TestClientTest, ClientsAreAuthorisedGreenAndPlacedInSteps)
{
    StartServer();
    std::unique_ptr<QVControlPanelTestClient> first = Open(0);
    std::unique_ptr<QVControlPanelTestClient> second = Open(1);
    EXPECT_EQ(QVControlPanelTestClient::GetAliveCount(), 2);
    for (QVControlPanelTestClient* client : {first.get(), second.get()})
    {
        SCOPED_TRACE(client->GetNumber());
        EXPECT_TRUE(client->SendAliveAndWait(kStartWaitSeconds)) << Log(*client);
        const std::string id = std::to_string(client->GetClientId());
        EXPECT_TRUE(
            LogHas(*client, "Sending client alive message \nSUCCESS: Received authorisation, clientID: " + id + "\n"))
            << Log(*client);
        EXPECT_EQ(Title(*client), "Client: " + client->GetComputerName() + " #" + id + " RUNNING");
        EXPECT_FALSE(IsEnabled(*client, QVControlPanelTestClient::IDC_START));
        EXPECT_TRUE(IsEnabled(*client, QVControlPanelTestClient::IDC_STOP));
        ASSERT_TRUE(Pump([&] { return TestSupport::ColorAt(Grab(*client), kColourX, kColourY) == kGreen; }));
    }
    EXPECT_NE(first->GetMachineId(), second->GetMachineId());
    EXPECT_EQ(first->GetMachineId().substr(0, 6), second->GetMachineId().substr(0, 6));
    Save(*first, "student.png");

    int x = 0;
    int y = 0;
    first->GetPositioner()->GetPosition(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
    second->GetPositioner()->GetPosition(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(30, 30));
    // After a deletion the next window goes where the new count puts it.
    first.reset();
    std::unique_ptr<QVControlPanelTestClient> third = Open(2);
    third->GetPositioner()->GetPosition(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(30, 30));
}

TEST_F(TestClientTest, AServerThatNeverAnswersLeavesThePinkTestClient)
{
    // A port nobody serves: the server is not started.
    std::unique_ptr<QVControlPanelTestClient> client = Open(0, m_Server.Port());
    EXPECT_FALSE(client->SendAliveAndWait(1));
    EXPECT_EQ(Log(*client), "Sending client alive message \nNo response from server\n");
    EXPECT_EQ(Title(*client), "Test Client");
    ASSERT_TRUE(Pump([&] { return TestSupport::ColorAt(Grab(*client), kColourX, kColourY) == kPink; }));
    Save(*client, "not-authorised.png");
}

TEST_F(TestClientTest, TeacherListsStudentsAndFreezesThem)
{
    std::unique_ptr<QVControlPanelTestClient> teacher;
    std::unique_ptr<QVControlPanelTestClient> student;
    OpenClassroom(teacher, student);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(teacher->GetWidget().Get()->height(), QVControlPanelTestClient::kTeacherHeight);
    EXPECT_FALSE(IsEnabled(*teacher, QVControlPanelTestClient::IDC_BECOME_TEACHER));
    ASSERT_EQ(StudentCount(*teacher), 1);
    ASSERT_TRUE(Pump([&] { return TestSupport::ColorAt(Grab(*teacher), kColourX, kColourY) == kBlue; }));
    Save(*teacher, "teacher.png");

    const std::string studentId = std::to_string(student->GetClientId());
    m_Alerts.AnswerWith("OK");
    teacher->OnCommandId(QVControlPanelTestClient::IDC_FREEZE);
    ASSERT_TRUE(Pump([&] { return student->IsFrozen(); }));
    EXPECT_EQ(m_Alerts.Seen().back().texts.back(), "Client with ID " + studentId + " has been frozen");
    ASSERT_TRUE(Pump([&] { return TestSupport::ColorAt(Grab(*student), kColourX, kColourY) == kGrey; }));
    EXPECT_TRUE(LogHas(*student, "Frozen by client with ID " + std::to_string(teacher->GetClientId())));
    EXPECT_EQ(ToQString(student->GetControlText(ControlId(QVControlPanelTestClient::IDC_MODE))),
              "Mode: Student (FROZEN)");
    Save(*student, "frozen.png");

    m_Alerts.AnswerWith("OK");
    teacher->OnCommandId(QVControlPanelTestClient::IDC_UNFREEZE);
    ASSERT_TRUE(Pump([&] { return !student->IsFrozen(); }));
    ASSERT_TRUE(Pump([&] { return TestSupport::ColorAt(Grab(*student), kColourX, kColourY) == kGreen; }));
}

TEST_F(TestClientTest, FreezeAllCountsSuccessesAndFailures)
{
    StartServer();
    std::unique_ptr<QVControlPanelTestClient> teacher = Open(0);
    ASSERT_TRUE(teacher->SendAliveAndWait(kStartWaitSeconds));
    BecomeTeacher(*teacher);
    // No students: nothing succeeds, nothing fails.
    m_Alerts.AnswerWith("OK");
    teacher->OnCommandId(QVControlPanelTestClient::IDC_FREEZE_ALL);
    EXPECT_EQ(m_Alerts.Seen().back().texts.back(), "0 client(s) was/were successfully frozen");

    std::unique_ptr<QVControlPanelTestClient> students[] = {Open(1), Open(2)};
    for (auto& student : students)
        ASSERT_TRUE(student->SendAliveAndWait(kStartWaitSeconds));
    m_Alerts.AnswerWith("OK");
    teacher->OnCommandId(QVControlPanelTestClient::IDC_FREEZE_ALL);
    EXPECT_EQ(m_Alerts.Seen().back().texts.back(), "2 client(s) was/were successfully frozen");
}

TEST_F(TestClientTest, AWrongPasswordIsRejectedInStudentMode)
{
    StartServer();
    std::unique_ptr<QVControlPanelTestClient> client = Open(0);
    ASSERT_TRUE(client->SendAliveAndWait(kStartWaitSeconds));
    m_Alerts.AnswerWith("OK");
    EnterPassword(*client, "guess");
    EXPECT_FALSE(IsEnabled(*client, QVControlPanelTestClient::IDC_BECOME_TEACHER));
    ASSERT_TRUE(Pump([&] { return m_Alerts.PendingAnswers() == 0; }));
    EXPECT_TRUE(LogHas(*client, "Student mode\n"));
    EXPECT_EQ(m_Alerts.Seen().back().texts.back(),
              "Your password was rejected. You cannot use the teacher-specific features");
    EXPECT_TRUE(IsEnabled(*client, QVControlPanelTestClient::IDC_BECOME_TEACHER));
    EXPECT_EQ(client->GetWidget().Get()->height(), QVControlPanelTestClient::kNormalHeight);
}

TEST_F(TestClientTest, APasswordOutsideTheCodePageOrACancelSendsNothing)
{
    StartServer();
    std::unique_ptr<QVControlPanelTestClient> client = Open(0);
    ASSERT_TRUE(client->SendAliveAndWait(kStartWaitSeconds));
    // The server holds the digest of "?": a password whose character became '?' would
    // be taken for it.
    QuorvisManagerClient manager(QVServerAddress("127.0.0.1", m_Server.Port()));
    bool wrongPassword = false;
    ASSERT_TRUE(manager.SetTeacherPassword(MD5Hex(kPassword).c_str(), MD5Hex("?").c_str(), wrongPassword));

    m_Alerts.AnswerWith("OK");
    EnterPassword(*client, QString(QChar(0x221E)));
    EXPECT_EQ(ToQString(TeacherPasswordText::UnrepresentableMessage()).toStdString(),
              m_Alerts.Seen().back().texts.back());
    m_Dialogs.Answer().Click(Control::Text("Cancel"));
    client->OnCommandId(QVControlPanelTestClient::IDC_BECOME_TEACHER);

    // Neither sent a request: no answer comes, and the window stays a student.
    TestSupport::WaitUntil(
        [] {
            QApplication::processEvents();
            return false;
        },
        500);
    EXPECT_FALSE(client->IsTeacher());
    EXPECT_FALSE(LogHas(*client, "mode")) << Log(*client);
    EXPECT_TRUE(IsEnabled(*client, QVControlPanelTestClient::IDC_BECOME_TEACHER));
}

TEST_F(TestClientTest, StopAndStartWhileTheServerIsStoppedShowTheirNotices)
{
    StartServer();
    std::unique_ptr<QVControlPanelTestClient> client = Open(0);
    ASSERT_TRUE(client->SendAliveAndWait(kStartWaitSeconds));
    const std::string id = std::to_string(client->GetClientId());

    QuorvisManagerClient manager(QVServerAddress("127.0.0.1", m_Server.Port()));
    ASSERT_FALSE(manager.StopServer().IsError());
    ASSERT_TRUE(Pump([&] { return LogHas(*client, "ClientID: " + id + " SERVER MESSAGE: shutdown requested\n"); }))
        << Log(*client);
    EXPECT_EQ(Title(*client), "STOPPED: " + client->GetComputerName());
    EXPECT_TRUE(IsEnabled(*client, QVControlPanelTestClient::IDC_START));
    EXPECT_FALSE(IsEnabled(*client, QVControlPanelTestClient::IDC_STOP));

    client->OnCommandId(QVControlPanelTestClient::IDC_START);
    EXPECT_TRUE(LogHas(*client, "ClientID: 0 SERVER MESSAGE: not running\n")) << Log(*client);
    EXPECT_TRUE(IsEnabled(*client, QVControlPanelTestClient::IDC_START));
}

TEST_F(TestClientTest, AWarningDuringTheRejectionAlertWaitsUntilItCloses)
{
    StartServer();
    std::unique_ptr<QVControlPanelTestClient> client = Open(0);
    ASSERT_TRUE(client->SendAliveAndWait(kStartWaitSeconds));
    QuorvisManagerClient manager(QVServerAddress("127.0.0.1", m_Server.Port()));
    bool loggedDuringAlert = true;
    m_Alerts.Answer()
        .Run([&](QWidget*) {
            // The warning arrives while the callback that opened the alert still runs;
            // the window's ticks leave it queued.
            ASSERT_FALSE(manager.WarnClients("<b>mind</b>\tthe gap", {}).IsError());
            TestSupport::WaitUntil(
                [] {
                    QApplication::processEvents();
                    return false;
                },
                500);
            loggedDuringAlert = LogHas(*client, "received warning");
        })
        .Click(TestSupport::Control::Text("OK"));
    ASSERT_FALSE(client->RequestTeacherPrivilege(MD5Hex("guess").c_str()).IsError());
    ASSERT_TRUE(Pump([&] { return LogHas(*client, "received warning"); })) << Log(*client);
    EXPECT_FALSE(loggedDuringAlert);
    EXPECT_TRUE(LogHas(*client, "ClientID: " + std::to_string(client->GetClientId()) +
                                    " received warning from server: <b>mind</b>\tthe gap\n"))
        << Log(*client);
}

TEST_F(TestClientTest, AReceivedFileIsLoggedAndOfferedUnderItsBaseName)
{
    std::unique_ptr<QVControlPanelTestClient> teacher;
    std::unique_ptr<QVControlPanelTestClient> student;
    OpenClassroom(teacher, student);
    ASSERT_FALSE(HasFatalFailure());

    const std::string path = TestSupport::GetArtifactPath("files", "score.txt");
    std::ofstream(path) << "notes";
    m_Alerts.AnswerWith("No");
    ASSERT_FALSE(
        teacher->SendFileToClients({student->GetClientId()}, DiskFile(FromUTF8(path)), 0, L"../../etc/score.txt")
            .IsError());
    ASSERT_TRUE(Pump([&] { return m_Alerts.PendingAnswers() == 0; }));
    EXPECT_TRUE(LogHas(*student, "File (score.txt) received from client with ID " +
                                     std::to_string(teacher->GetClientId()) + "\n"))
        << Log(*student);
    EXPECT_EQ(m_Alerts.Seen().back().texts.back(),
              "Your teacher has sent you a file named score.txt. Would you like to save it now?");

    const struct
    {
        const wchar_t* name;
        const char* base;
    } cases[] = {{L"a.txt", "a.txt"}, {L"x/y/a.txt", "a.txt"}, {L"c:\\a.txt", "a.txt"}, {L"..", ""}, {L"a/", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ToQString(QVControlPanelTestClient::ReceivedFileBaseName(c.name)), c.base);
}

TEST_F(TestClientTest, TheCloseBoxOnlyCallsTheClosingNotice)
{
    StartServer();
    std::unique_ptr<QVControlPanelTestClient> client = Open(0);
    int notices = 0;
    client->GetWidget().Get()->close();
    EXPECT_TRUE(client->GetWidget().Get()->isVisible());
    client->SetClosingNotice([&] { ++notices; });
    client->GetWidget().Get()->close();
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(client->GetWidget().Get()->isVisible());
}

TEST_F(TestClientTest, FreezeAllTellsHowManyFailedWithoutABlank)
{
    // The stand-in server refuses the second of three unfreeze requests.
    TestSupport::FakeQuorvisServer server;
    server.SetPasswordDigest(MD5Hex(kPassword).c_str());
    std::unique_ptr<QVControlPanelTestClient> teacher = Open(0, server.Port());
    ASSERT_TRUE(teacher->SendAliveAndWait(kStartWaitSeconds));
    BecomeTeacher(*teacher);
    std::unique_ptr<QVControlPanelTestClient> students[] = {Open(1, server.Port()), Open(2, server.Port()),
                                                            Open(3, server.Port())};
    for (auto& student : students)
        ASSERT_TRUE(student->SendAliveAndWait(kStartWaitSeconds));

    m_Alerts.AnswerWith("OK");
    teacher->OnCommandId(QVControlPanelTestClient::IDC_FREEZE_ALL);
    EXPECT_EQ(m_Alerts.Seen().back().texts.back(), "3 client(s) was/were successfully frozen");

    auto answered = std::make_shared<int>(0);
    server.Script(QVTag::StudentRequest, [answered](TestSupport::FakeQuorvisServer& s, const TestSupport::Datagram& d) {
        s.SendTo(d.from, {QVTag::StudentRequestReply, ++*answered == 2 ? "0" : "1"});
    });
    m_Alerts.AnswerWith("OK");
    teacher->OnCommandId(QVControlPanelTestClient::IDC_UNFREEZE_ALL);
    EXPECT_EQ(m_Alerts.Seen().back().texts.back(),
              "2 client(s) was/were successfully unfrozen. 1client(s) could not be unfrozen");
}

TEST_F(TestClientTest, FilesGoThroughTheFileDialogsBothWays)
{
    std::unique_ptr<QVControlPanelTestClient> teacher;
    std::unique_ptr<QVControlPanelTestClient> student;
    OpenClassroom(teacher, student);
    ASSERT_FALSE(HasFatalFailure());
    QTemporaryDir folder;
    const std::string sent = folder.filePath("sent.txt").toStdString();
    const std::string saved = folder.filePath("saved.txt").toStdString();
    const std::string returned = folder.filePath("returned.txt").toStdString();
    std::ofstream(sent) << "eight bars";

    // Each dialog is checked for its title and the name it offers, then given a path.
    auto choose = [this](const char* title, const char* offered, const std::string& path) {
        m_Dialogs.Answer().Run([=](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle(), title);
            EXPECT_EQ(modal->findChild<QLineEdit*>("fileNameEdit")->text(), offered);
            dialog->selectFile(QString::fromStdString(path));
            static_cast<QDialog*>(dialog)->accept();
        });
    };
    auto contents = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    // Send file: the teacher picks it, the student saves it under another name.
    choose("Choose file to send", "", sent);
    // Sent without a name of its own, it is offered under the file's name without extension.
    choose("Save file as...", "sent", saved);
    m_Alerts.AnswerWith("Yes");
    teacher->OnCommandId(QVControlPanelTestClient::IDC_SEND_FILE);
    ASSERT_TRUE(Pump([&] { return contents(saved) == "eight bars"; })) << Log(*student);

    // Get file: the student agrees and picks it, the teacher saves what returns.
    choose("Choose file to send", "", saved);
    // A requested file comes back under its name without extension.
    choose("Save file as...", "saved", returned);
    m_Alerts.AnswerWith("Yes");
    m_Alerts.AnswerWith("Yes");
    teacher->OnCommandId(QVControlPanelTestClient::IDC_GET_FILE);
    ASSERT_TRUE(Pump([&] { return contents(returned) == "eight bars"; })) << Log(*teacher);
    EXPECT_TRUE(LogHas(*student, "Client with ID " + std::to_string(teacher->GetClientId()) +
                                     " has requested a file from you\n"));
    EXPECT_TRUE(
        LogHas(*teacher, "File (saved) returned from client with ID " + std::to_string(student->GetClientId()) + "\n"))
        << Log(*teacher);
}

TEST_F(TestClientTest, NoticesAreLoggedByCodeAndAnUnknownOneEndsAfterTheId)
{
    std::unique_ptr<QVControlPanelTestClient> client = Open(0, m_Server.Port());
    const struct
    {
        int code;
        const char* line;
    } cases[] = {
        {0, "ClientID: 0 SERVER MESSAGE: shutdown requested\n"},
        {2, "ClientID: 0 SERVER MESSAGE: a copy is already in use on this machine - closing\n"},
        {3, "ClientID: 0 \n"},
        {5, "ClientID: 0 SERVER MESSAGE: old version\n"},
        {6, "ClientID: 0 SERVER MESSAGE: not running\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        const size_t before = Log(*client).size();
        client->OnServerNotice(c.code);
        EXPECT_EQ(Log(*client).substr(before), c.line);
        EXPECT_EQ(Title(*client), "STOPPED: " + client->GetComputerName());
        EXPECT_TRUE(IsEnabled(*client, QVControlPanelTestClient::IDC_START));
        EXPECT_FALSE(IsEnabled(*client, QVControlPanelTestClient::IDC_STOP));
    }
}
