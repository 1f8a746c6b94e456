// Simulated client windows against the real server: authorisation, the state colours
// by pixel, the log lines, placement, the teacher role with freezing, and the server's
// notices. Alerts are answered by the alert responder. The log area reads its lines
// back with plain "\n" ends.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/GuiApplication.h"
#include "Gui/Windows/Composite/GenericInputDialog.h"
#include "Gui/Windows/GuiWidgetHandle.h"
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
#include "TestSupport/Gui/PumpEvents.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/RawUdpPeer.h"
#include "TestSupport/WaitUntil.h"
#include "Utils/EscapedText.h"
#include "Utils/MD5.h"
#include "Utils/TextEncodings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using TestSupport::AlertResponder;
using TestSupport::Control;
using TestSupport::DialogResponder;
using TestSupport::PumpEventsUntil;

namespace {

const char kPassword[] = "staffroom";
// Long enough for a loaded machine; every wait ends as soon as its condition holds.
const int kEventWaitMs = 10000;
// Past the server's wait for the answer to a file request (5 s).
const int kServerWaitMs = 10000;
const int kStartWaitSeconds = 4;
const int kProtocol = QVProtocol::kProtocolVersion;
// Left of every control, inside the client area.
const int kColourX = 4;
const int kColourY = 4;

const QRgb kPink = 0xFFFFCCCC;
const QRgb kGreen = 0xFFCCFF99;
const QRgb kBlue = 0xFF51BAFF;
const QRgb kGrey = 0xFF525252;
// What a title bar needs beside its text at the least: three buttons of 24 pixels.
const int kTitleButtonsAtLeast = 72;
// Text that reads on its background: WCAG's contrast for body text.
const double kLegibleContrast = 4.5;

double Luminance(QRgb colour)
{
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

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

    // The mode label holds its text on one line and draws it in a colour that reads on
    // the window's colour.
    static void ExpectModeReadable(QVControlPanelTestClient& client, QRgb background)
    {
        QWidget* window = client.GetWidget().Get();
        auto* label = qobject_cast<QLabel*>(Control::Id(QVControlPanelTestClient::IDC_MODE).FindIn(window));
        ASSERT_TRUE(label);
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
        EXPECT_GE(label->height(), label->fontMetrics().height());
        const QImage image = window->grab().toImage();
        EXPECT_TRUE(TestSupport::PixelIs(image, kColourX, kColourY, background));
        // The ink of the text: the pixels of the label that differ most from the window.
        const QRect area = label->geometry();
        double strongest = 1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                strongest = std::max(strongest, Contrast(TestSupport::ColorAt(image, x, y), background));
        EXPECT_GE(strongest, kLegibleContrast);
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
            .Run([](QWidget* modal) {
                // The title bar shows the whole title beside its buttons.
                QFont bold = modal->font();
                bold.setBold(true);
                EXPECT_GE(modal->width(),
                          QFontMetrics(bold).horizontalAdvance(modal->windowTitle()) + kTitleButtonsAtLeast);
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
        ASSERT_TRUE(PumpEventsUntil([&] { return LogHas(teacher, "Teacher mode"); })) << Log(teacher);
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
        ASSERT_TRUE(PumpEventsUntil([&] { return TestSupport::ColorAt(Grab(*client), kColourX, kColourY) == kGreen; }));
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
    ASSERT_TRUE(PumpEventsUntil([&] { return TestSupport::ColorAt(Grab(*client), kColourX, kColourY) == kPink; }));
    ExpectModeReadable(*client, kPink);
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
    ASSERT_TRUE(PumpEventsUntil([&] { return TestSupport::ColorAt(Grab(*teacher), kColourX, kColourY) == kBlue; }));
    ExpectModeReadable(*teacher, kBlue);
    ExpectModeReadable(*student, kGreen);
    Save(*teacher, "teacher.png");

    const std::string studentId = std::to_string(student->GetClientId());
    m_Alerts.AnswerWith("OK");
    teacher->OnCommandId(QVControlPanelTestClient::IDC_FREEZE);
    ASSERT_TRUE(PumpEventsUntil([&] { return student->IsFrozen(); }));
    EXPECT_EQ(m_Alerts.Seen().back().texts.back(), "Client with ID " + studentId + " has been frozen");
    ASSERT_TRUE(PumpEventsUntil([&] { return TestSupport::ColorAt(Grab(*student), kColourX, kColourY) == kGrey; }));
    EXPECT_TRUE(LogHas(*student, "Frozen by client with ID " + std::to_string(teacher->GetClientId())));
    EXPECT_EQ(ToQString(student->GetControlText(ControlId(QVControlPanelTestClient::IDC_MODE))),
              "Mode: Student (FROZEN)");
    ExpectModeReadable(*student, kGrey);
    Save(*student, "frozen.png");

    m_Alerts.AnswerWith("OK");
    teacher->OnCommandId(QVControlPanelTestClient::IDC_UNFREEZE);
    ASSERT_TRUE(PumpEventsUntil([&] { return !student->IsFrozen(); }));
    ASSERT_TRUE(PumpEventsUntil([&] { return TestSupport::ColorAt(Grab(*student), kColourX, kColourY) == kGreen; }));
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
    ASSERT_TRUE(PumpEventsUntil([&] { return m_Alerts.PendingAnswers() == 0; }));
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

    // A character the code page lacks, and a pasted NUL that would cut the password to
    // "?" (whose digest the server holds).
    for (const QString& password : {QString(QChar(0x221E)), QString("?") + QChar(0) + QString("x")})
    {
        m_Alerts.AnswerWith("OK");
        EnterPassword(*client, password);
        EXPECT_EQ(ToQString(TeacherPasswordText::UnrepresentableMessage()).toStdString(),
                  m_Alerts.Seen().back().texts.back());
    }
    m_Dialogs.Answer().Click(Control::Text("Cancel"));
    client->OnCommandId(QVControlPanelTestClient::IDC_BECOME_TEACHER);

    // Neither sent a request: no answer comes, and the window stays a student. The
    // reply to a later request of this client comes after any answer, and the window
    // has handled all it holds once nothing is waiting.
    ASSERT_FALSE(client->Ping().IsError());
    ASSERT_TRUE(PumpEventsUntil([&] { return !client->HasPendingMessage(0); }));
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
    ASSERT_TRUE(PumpEventsUntil([&] {
        return LogHas(*client, "ClientID: " + id + " SERVER MESSAGE: shutdown requested\n");
    })) << Log(*client);
    EXPECT_EQ(Title(*client), "STOPPED: " + client->GetComputerName());
    EXPECT_TRUE(IsEnabled(*client, QVControlPanelTestClient::IDC_START));
    EXPECT_FALSE(IsEnabled(*client, QVControlPanelTestClient::IDC_STOP));

    // Start returns at once; the window says what it waits for, and the notice comes to
    // its timer.
    client->OnCommandId(QVControlPanelTestClient::IDC_START);
    EXPECT_TRUE(LogHas(*client, "Waiting up to 4 s for the server's answer...\n")) << Log(*client);
    EXPECT_TRUE(PumpEventsUntil([&] { return LogHas(*client, "ClientID: 0 SERVER MESSAGE: not running\n"); }))
        << Log(*client);
    EXPECT_TRUE(IsEnabled(*client, QVControlPanelTestClient::IDC_START));
}

// A server that never answers holds up no window: Start returns at once, the window
// says it waits, and says so when the wait has ended.
TEST_F(TestClientTest, StartWithoutAnAnswerLeavesTheThreadFreeAndSaysSoWhenTheWaitEnds)
{
    TestSupport::RawUdpPeer silent;
    std::unique_ptr<QVControlPanelTestClient> client = Open(0, silent.Port());
    client->StartBeside(1);
    EXPECT_TRUE(client->IsStarting());
    EXPECT_EQ(Log(*client), "Sending client alive message \nWaiting up to 1 s for the server's answer...\n");
    Save(*client, "waiting.png");
    EXPECT_TRUE(PumpEventsUntil([&] { return !client->IsStarting(); }));
    EXPECT_EQ(Log(*client), "Sending client alive message \nWaiting up to 1 s for the server's answer...\n"
                            "No response from server\n");
    EXPECT_EQ(Title(*client), "Test Client");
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
            // the window's ticks leave it queued. The reply to a later ping of the
            // client comes after the warning: the warning waits in its queue by then.
            ASSERT_FALSE(manager.WarnClients("<b>mind</b>\tthe gap", {}).IsError());
            ASSERT_FALSE(client->Ping().IsError());
            ASSERT_TRUE(client->HasPendingMessage(0));
            // The ticks that fell due, and one more as the timer would make it.
            QApplication::processEvents();
            client->OnTimer(nullptr);
            loggedDuringAlert = LogHas(*client, "received warning");
        })
        .Click(TestSupport::Control::Text("OK"));
    ASSERT_FALSE(client->RequestTeacherPrivilege(MD5Hex("guess").c_str()).IsError());
    ASSERT_TRUE(PumpEventsUntil([&] { return LogHas(*client, "received warning"); })) << Log(*client);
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
    ASSERT_TRUE(PumpEventsUntil([&] { return m_Alerts.PendingAnswers() == 0; }));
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
    ASSERT_TRUE(PumpEventsUntil([&] { return contents(saved) == "eight bars"; })) << Log(*student);

    // Get file: the student agrees and picks it, the teacher saves what returns.
    choose("Choose file to send", "", saved);
    // A requested file comes back under its name without extension.
    choose("Save file as...", "saved", returned);
    m_Alerts.AnswerWith("Yes");
    m_Alerts.AnswerWith("Yes");
    teacher->OnCommandId(QVControlPanelTestClient::IDC_GET_FILE);
    ASSERT_TRUE(PumpEventsUntil([&] { return contents(returned) == "eight bars"; })) << Log(*teacher);
    EXPECT_TRUE(LogHas(*student, "Client with ID " + std::to_string(teacher->GetClientId()) +
                                     " has requested a file from you\n"));
    EXPECT_TRUE(
        LogHas(*teacher, "File (saved) returned from client with ID " + std::to_string(student->GetClientId()) + "\n"))
        << Log(*teacher);
}

// The yes to a file request goes out at once, and the file is picked after it: a person
// may take longer to pick than the server waits for the answer. A request declined or
// sent nothing is said in both windows.
TEST_F(TestClientTest, AFileRequestIsAnsweredAtOnceAndThePickComesAfter)
{
    std::unique_ptr<QVControlPanelTestClient> teacher;
    std::unique_ptr<QVControlPanelTestClient> student;
    OpenClassroom(teacher, student);
    ASSERT_FALSE(HasFatalFailure());
    QTemporaryDir folder;
    const std::string picked = folder.filePath("picked.txt").toStdString();
    const std::string returned = folder.filePath("returned.txt").toStdString();
    std::ofstream(picked) << "sixteen bars";
    const std::string teacherId = std::to_string(teacher->GetClientId());
    const std::string studentId = std::to_string(student->GetClientId());
    const std::string accepted =
        "Client ID " + studentId + " has accepted request to send a file to client ID " + teacherId;
    auto serverLogHas = [](const std::string& text) {
        return TestSupport::QuorvisServerRunner::LogText().find(text) != std::string::npos;
    };

    // The person picks the file only once the server has the yes: far past its wait for
    // an answer when the yes came only with the file.
    m_Alerts.AnswerWith("Yes");
    m_Dialogs.Answer().Run([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), "Choose file to send");
        // Waits without running the event loop, as the open dialog does.
        EXPECT_TRUE(TestSupport::WaitUntil([&] { return serverLogHas(accepted); }, kServerWaitMs));
        dialog->selectFile(QString::fromStdString(picked));
        static_cast<QDialog*>(dialog)->accept();
    });
    m_Alerts.AnswerWith("Yes");
    m_Dialogs.Answer().Run([&](QWidget* modal) {
        qobject_cast<QFileDialog*>(modal)->selectFile(QString::fromStdString(returned));
        static_cast<QDialog*>(modal)->accept();
    });
    teacher->OnCommandId(QVControlPanelTestClient::IDC_GET_FILE);
    auto contents = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_TRUE(PumpEventsUntil([&] { return contents(returned) == "sixteen bars"; })) << Log(*teacher);
    EXPECT_TRUE(PumpEventsUntil([&] { return LogHas(*student, "File sent to client with ID " + teacherId + "\n"); }))
        << Log(*student);

    // Declined: said in both windows.
    m_Alerts.AnswerWith("No");
    teacher->OnCommandId(QVControlPanelTestClient::IDC_GET_FILE);
    EXPECT_TRUE(PumpEventsUntil([&] {
        return LogHas(*teacher, "Client with ID " + studentId + " did not send the file you requested\n");
    })) << Log(*teacher);
    EXPECT_TRUE(LogHas(*student, "The file request of client with ID " + teacherId + " was declined\n"))
        << Log(*student);

    // Yes, but no file picked: the student's window says why nothing went.
    m_Alerts.AnswerWith("Yes");
    m_Dialogs.Answer().Run([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    teacher->OnCommandId(QVControlPanelTestClient::IDC_GET_FILE);
    EXPECT_TRUE(PumpEventsUntil([&] {
        return LogHas(*student, "The file requested by client with ID " + teacherId +
                                    " could not be sent: E309 No file was chosen to send.\n");
    })) << Log(*student);
    Save(*student, "file-request-outcomes.png");
    Save(*teacher, "file-request-declined.png");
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

// Students whose names hold control characters are listed as the log shows them.
TEST_F(TestClientTest, StudentNamesWithControlCharactersAreListedEscaped)
{
    StartServer();
    const struct
    {
        std::string computer;
        std::string user;
    } names[] = {
        {"pc\nTeacher (pc, 1)", "line\nbreak"},
        {"c1 \xC2\x85", "esc \x1B[2J"},
        {"bidi \xE2\x80\xAE"
         "1 ,cp(",
         "iso \xE2\x81\xA6x\xE2\x81\xA9"},
    };
    std::vector<std::unique_ptr<TestSupport::RawUdpPeer>> students;
    for (const auto& name : names)
    {
        students.push_back(std::make_unique<TestSupport::RawUdpPeer>());
        std::vector<std::string> start = TestSupport::SessionStartMessage("NOID");
        start[7] = name.computer;
        start[8] = name.user;
        ASSERT_FALSE(students.back()->Ask(start, m_Server.Endpoint(), QVTag::SessionReply, kEventWaitMs).empty());
    }
    std::unique_ptr<QVControlPanelTestClient> teacher = Open(0);
    ASSERT_TRUE(teacher->SendAliveAndWait(kStartWaitSeconds));
    BecomeTeacher(*teacher);

    auto* box = teacher->GetWidget().Get()->findChild<QComboBox*>();
    ASSERT_EQ(box->count(), 3);
    for (int i = 0; i < box->count(); ++i)
    {
        const std::string item = box->itemText(i).toStdString();
        SCOPED_TRACE(item);
        const auto& name = names[i];
        const std::string expected = EscapeControlCharacters(name.user) + " (" +
                                     EscapeControlCharacters(name.computer) + ", " +
                                     std::to_string(box->itemData(i).toInt()) + ")";
        EXPECT_EQ(expected, item);
        EXPECT_EQ(item.npos, item.find_first_of("\n\x1B"));
    }
}

// The log keeps its newest line in view while it showed the end, and a log scrolled
// back to read stays where it is.
TEST_F(TestClientTest, TheLogFollowsItsNewestLineUnlessScrolledBack)
{
    std::unique_ptr<QVControlPanelTestClient> client = Open(0, m_Server.Port());
    auto* log =
        qobject_cast<QPlainTextEdit*>(Control::Id(QVControlPanelTestClient::IDC_LOG).FindIn(client->GetWidget().Get()));
    ASSERT_TRUE(log);
    QScrollBar* bar = log->verticalScrollBar();
    for (uint32_t t = 0; t < 20; ++t)
        client->OnPolled(t);
    QApplication::processEvents();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->maximum(), bar->value());

    bar->setValue(1);
    client->OnPolled(99);
    QApplication::processEvents();
    EXPECT_EQ(1, bar->value());
}

// Beside the main window while there is room on a side, else below its tab bar; a
// window without main window steps down from the screen's corner.
TEST(TestClientPlacement, CascadesBesideTheMainWindowAndNeverOverItsTabs)
{
    const GuiRect screen(0, 0, 1920, 1080);
    const int width = 420;
    const int height = 320;
    const GuiRect mainLeft(0, 0, 930, 600);
    const GuiRect mainRight(1000, 100, 1920, 700);
    const GuiRect mainWide(0, 0, 1700, 900);
    const int tabsBottom = 40;
    const struct
    {
        const char* name;
        const GuiRect* main;
        int tabs;
        int index;
        GuiPoint at;
    } cases[] = {
        {"no main window", nullptr, 0, 0, GuiPoint(0, 0)},
        {"no main window, third", nullptr, 0, 2, GuiPoint(60, 60)},
        {"room on the right", &mainLeft, tabsBottom, 0, GuiPoint(938, 0)},
        {"room on the right, third", &mainLeft, tabsBottom, 2, GuiPoint(998, 60)},
        {"room on the left only", &mainRight, 140, 1, GuiPoint(1000 - 8 - width - 30, 130)},
        {"no room beside", &mainWide, tabsBottom, 0, GuiPoint(0, 48)},
        {"no room beside, ninth", &mainWide, tabsBottom, 8, GuiPoint(240, 288)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const GuiPoint at = QVControlPanelTestClient::CascadePosition(screen, c.main, c.tabs, width, height, c.index);
        EXPECT_EQ(c.at.m_X, at.m_X);
        EXPECT_EQ(c.at.m_Y, at.m_Y);
        if (c.main)
        {
            const bool besideIt = at.m_X >= c.main->m_Right || at.m_X + width <= c.main->m_Left;
            EXPECT_TRUE(besideIt || at.m_Y > c.tabs);
        }
    }
    // The steps wrap within the room there is.
    const GuiPoint far = QVControlPanelTestClient::CascadePosition(screen, &mainLeft, tabsBottom, width, height, 40);
    EXPECT_LE(far.m_X + width, screen.m_Right);
    EXPECT_LE(far.m_Y + height, screen.m_Bottom);
}

// Nine windows over a main window with tabs, as Run Test opens them: none covers a tab,
// whether the screen has room beside the main window or not.
TEST_F(TestClientTest, WindowsOverAMainWindowNeverCoverItsTabs)
{
    const QRect screen = QApplication::primaryScreen()->geometry();
    for (const int mainWidth : {screen.width() + 100, screen.width() / 3})
    {
        SCOPED_TRACE(mainWidth);
        QTabWidget main;
        for (const char* title : {"Status", "Server Options", "Access Control", "Clients", "Log"})
            main.addTab(new QWidget, title);
        main.setGeometry(screen.left(), screen.top(), mainWidth, screen.height() / 2);
        main.show();
        QApplication::processEvents();
        GuiWindow mainWindow{GuiWidgetHandle(&main)};
        const QTabBar* tabs = main.findChild<QTabBar*>();
        const QRect tabsOnScreen(tabs->mapToGlobal(QPoint(0, 0)), tabs->size());

        std::vector<std::unique_ptr<QVControlPanelTestClient>> clients;
        for (int number = 0; number < 9; ++number)
        {
            clients.push_back(std::make_unique<QVControlPanelTestClient>(
                &mainWindow, QVServerAddress("127.0.0.1", m_Server.Port()), number, "", kProtocol));
            clients.back()->Show();
            QApplication::processEvents();
            const QRect frame = clients.back()->GetWidget().Get()->frameGeometry();
            EXPECT_FALSE(frame.intersects(tabsOnScreen)) << number;
            if (mainWidth < screen.width() / 2)
            {
                EXPECT_FALSE(frame.intersects(main.frameGeometry())) << number;
            }
        }
    }
}
