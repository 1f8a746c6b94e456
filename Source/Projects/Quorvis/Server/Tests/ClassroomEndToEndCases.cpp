// The classroom against the real Quorvis program: the teacher role, lists,
// freezing and the file relay, spoken by raw UDP peers and raw TCP streams, and
// by the project's own client session; and the simulated clients of the command line.
#include "Projects/Quorvis/Server/Tests/ProgramTestFixture.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVClassroomClient.h"
#include "Protocol/QVServerAddress.h"
#include "Protocol/QuorvisClient.h"
#include "TestSupport/WaitUntil.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

const int kFrameWaitMs = 10000;
const int kSilenceWaitMs = 700;
const int kClientWaitSeconds = 5;
const char kWrongDigest[] = "00000000000000000000000000000000";

bool Silent(RawUdpPeer& peer, const std::string& tag)
{
    Datagram datagram;
    return !peer.ReceiveTag(tag, datagram, kSilenceWaitMs);
}

// A payload of the given size that differs from stream to stream.
std::string Payload(size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) & 0xFF);
    return bytes;
}

// Names under the folder (recursively) that contain the text.
int CountEntriesNamed(const std::string& folder, const std::string& text)
{
    int count = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    while (dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (name.find(text) != std::string::npos)
            ++count;
        if (entry->d_type == DT_DIR)
            count += CountEntriesNamed(folder + "/" + name, text);
    }
    ::closedir(dir);
    return count;
}

std::string TemporaryRoot()
{
    const char* root = std::getenv("TMPDIR");
    return root && *root ? root : "/tmp";
}

// Runs the program with the arguments; its standard output and error, and the exit code.
int RunProgram(const std::string& arguments, std::string& output)
{
    const std::string command = std::string(QUORVIS_BINARY) + " " + arguments + " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, count);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ClassroomTest : public QuorvisProgramTest
{
protected:
    void StartServer(const std::string& digest = kDigest)
    {
        if (!digest.empty())
            m_Server.SetValue("Password", digest);
        QuorvisProgramTest::StartServer();
    }

    std::string JoinTeacher(RawUdpPeer& peer, const std::string& uid)
    {
        const std::string id = Join(peer, uid);
        EXPECT_EQ(Ask(peer, {QVTag::TakeTeacherRole, kDigest}, QVTag::TeacherGranted), Strings{QVTag::TeacherGranted});
        return id;
    }

    // Answers an offer with "ready", connects and reads the frames; the receipt goes back.
    Strings ReceiveRelay(RawUdpPeer& student, Strings& payloads, size_t frames)
    {
        Datagram offer;
        if (!student.ReceiveTag(QVTag::StreamsComing, offer, kFrameWaitMs))
            return {};
        student.Send({QVTag::StreamsReady, "1"}, m_Server.Endpoint());
        std::unique_ptr<RawTcpStream> link = RawTcpStream::Connect("127.0.0.1", m_Server.Port());
        EXPECT_TRUE(link);
        for (size_t i = 0; link && i < frames; ++i)
        {
            std::string payload;
            EXPECT_TRUE(link->ReceiveFrame(payload, kFrameWaitMs));
            payloads.push_back(payload);
        }
        student.Send({QVTag::StreamReceipt, "1", std::to_string(frames)}, m_Server.Endpoint());
        return offer.Strings();
    }

    QVServerAddress Address() const { return QVServerAddress("127.0.0.1", m_Server.Port()); }
};

TEST_F(ClassroomTest, TeacherRoleIsGrantedOnlyForTheStoredDigestAndReleased)
{
    StartServer();
    RawUdpPeer teacher, student, stranger;
    Join(teacher, "T");
    Join(student, "S");
    EXPECT_EQ(Ask(teacher, {QVTag::TakeTeacherRole, kWrongDigest}, QVTag::TeacherRefused).size(), 1u);
    EXPECT_EQ(Ask(teacher, {QVTag::TakeTeacherRole}, QVTag::TeacherRefused).size(), 1u);
    EXPECT_EQ(Ask(teacher, {QVTag::TakeTeacherRole, kDigest}, QVTag::TeacherGranted).size(), 1u);
    // A copy without an entry is refused even with the right digest.
    EXPECT_EQ(Ask(stranger, {QVTag::TakeTeacherRole, kDigest}, QVTag::TeacherRefused).size(), 1u);

    EXPECT_EQ(Ask(student, {QVTag::ReleaseTeacherRole}, QVTag::ReleaseTeacherReply),
              (Strings{QVTag::ReleaseTeacherReply, "0"}));
    EXPECT_EQ(Ask(teacher, {QVTag::ReleaseTeacherRole}, QVTag::ReleaseTeacherReply),
              (Strings{QVTag::ReleaseTeacherReply, "1"}));
    EXPECT_EQ(Ask(teacher, {QVTag::ReleaseTeacherRole}, QVTag::ReleaseTeacherReply),
              (Strings{QVTag::ReleaseTeacherReply, "0"}));
    // The digest never reaches the log.
    EXPECT_FALSE(Contains(QuorvisServerRunner::LogText(), kDigest));
}

TEST_F(ClassroomTest, WithoutAStoredDigestEveryoneIsRefused)
{
    StartServer("");
    RawUdpPeer teacher;
    Join(teacher, "T");
    for (const Strings& request : {Strings{QVTag::TakeTeacherRole}, Strings{QVTag::TakeTeacherRole, ""},
                                   Strings{QVTag::TakeTeacherRole, kDigest}})
        EXPECT_EQ(Ask(teacher, request, QVTag::TeacherRefused), Strings{QVTag::TeacherRefused});
}

TEST_F(ClassroomTest, TeacherListsFreezesAndNotifiesStudentsThroughTheClientSession)
{
    StartServer();
    // The sessions act on their messages only for a registered callback.
    QuorvisClientCallback events;
    QuorvisClient teacher(&events, Address(), "Marovant", "7.1", "Teacher", QVProtocol::kProtocolVersion);
    QuorvisClient first(&events, Address(), "Marovant", "7.1", "First", QVProtocol::kProtocolVersion);
    QuorvisClient second(&events, Address(), "Marovant", "7.1", "Second", QVProtocol::kProtocolVersion);
    for (QuorvisClient* client : {&first, &second, &teacher})
    {
        ASSERT_FALSE(client->SendAlive().IsError());
        ASSERT_TRUE(client->ProcessNextMessage(kClientWaitSeconds));
        ASSERT_NE(client->GetClientId(), 0);
    }
    ASSERT_FALSE(first.SendScoreName(FromUTF8("Sonata")).IsError());

    // Not yet a teacher: an empty list.
    std::vector<QVClassroomClient> list;
    EXPECT_FALSE(teacher.GetClientList(true, false, list).IsError());
    EXPECT_TRUE(list.empty());

    ASSERT_FALSE(teacher.RequestTeacherPrivilege(kDigest).IsError());
    for (int i = 0; i < 10 && !teacher.IsTeacher(); ++i)
        teacher.ProcessNextMessage(1);
    ASSERT_TRUE(teacher.IsTeacher());

    ASSERT_FALSE(teacher.GetClientList(true, false, list).IsError());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].clientId, first.GetClientId());
    EXPECT_EQ(list[0].scoreName, FromUTF8("Sonata"));
    EXPECT_EQ(list[1].clientId, second.GetClientId());
    list.clear();
    ASSERT_FALSE(teacher.GetClientList(false, true, list).IsError());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].teacher);

    ASSERT_FALSE(teacher.FreezeClient(first.GetClientId(), FromUTF8("Eyes front")).IsError());
    for (int i = 0; i < 10 && !first.IsFrozen(); ++i)
        first.ProcessNextMessage(1);
    EXPECT_TRUE(first.IsFrozen());
    EXPECT_EQ(first.GetFreezeMessage(), FromUTF8("Eyes front"));
    list.clear();
    ASSERT_FALSE(teacher.GetClientList(true, false, list).IsError());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].frozen);
    EXPECT_FALSE(list[1].frozen);

    ASSERT_FALSE(teacher.UnfreezeClient(first.GetClientId()).IsError());
    for (int i = 0; i < 10 && first.IsFrozen(); ++i)
        first.ProcessNextMessage(1);
    EXPECT_FALSE(first.IsFrozen());
    // An id without an entry is not delivered.
    EXPECT_TRUE(teacher.FreezeClient(999, FromUTF8("x")).IsError());
}

TEST_F(ClassroomTest, ListRecordsHaveSevenFieldsAndNotifyNeedsNoTeacher)
{
    StartServer();
    RawUdpPeer teacher, student;
    const std::string teacherId = JoinTeacher(teacher, "T");
    const std::string studentId = Join(student, "S");
    student.Send({QVTag::ScoreName, "Étude"}, m_Server.Endpoint());
    Ask(student, {QVTag::Ping}, QVTag::Ping);
    // A non-teacher sees nothing; a teacher sees whole records of seven fields.
    EXPECT_EQ(Ask(student, {QVTag::ListClients}, QVTag::ClientList), Strings{QVTag::ClientList});
    EXPECT_EQ(Ask(teacher, {QVTag::ListClients}, QVTag::ClientList),
              (Strings{QVTag::ClientList, studentId, "Computer", "0", "0", "User", "Étude", "0"}));
    EXPECT_EQ(Ask(teacher, {QVTag::ListClients, "0", "0"}, QVTag::ClientList), Strings{QVTag::ClientList});
    student.Send({QVTag::ScoreName, "NO_SCORE_NAME"}, m_Server.Endpoint());
    Ask(student, {QVTag::Ping}, QVTag::Ping);
    EXPECT_EQ(Ask(teacher, {QVTag::ListClients, "1", "1"}, QVTag::ClientList),
              (Strings{QVTag::ClientList, teacherId, "Computer", "1", "0", "User", "", "0", studentId, "Computer", "0",
                       "0", "User", "", "0"}));

    EXPECT_TRUE(student.Send({QVTag::NotifyClients, teacherId, "0", "-4"}, m_Server.Endpoint()));
    Datagram notice;
    EXPECT_TRUE(teacher.ReceiveTag(QVTag::Notice, notice, kReplyWaitMs));
    EXPECT_EQ(Ask(teacher, {QVTag::StudentRequest, studentId}, QVTag::StudentRequestReply),
              (Strings{QVTag::StudentRequestReply, "0"}));
}

TEST_F(ClassroomTest, TwoFilesAreRelayedWholeToTwoStudentsAndNothingIsLeftBehind)
{
    StartServer();
    RawUdpPeer teacher, first, second;
    const std::string teacherId = JoinTeacher(teacher, "T");
    const std::string firstId = Join(first, "A");
    const std::string secondId = Join(second, "B");
    const Strings payloads = {Payload(300000, 1), Payload(5000, 2)};

    EXPECT_EQ(
        Ask(teacher, {QVTag::SendFiles, "2", firstId, secondId, "7", "2", "one", "two", "0"}, QVTag::TransferReply),
        (Strings{QVTag::TransferReply, "1"}));
    std::unique_ptr<RawTcpStream> link = RawTcpStream::Connect("127.0.0.1", m_Server.Port());
    ASSERT_TRUE(link);
    for (const std::string& payload : payloads)
        ASSERT_TRUE(link->SendFrame(payload));

    for (RawUdpPeer* student : {&first, &second})
    {
        Strings received;
        EXPECT_EQ(ReceiveRelay(*student, received, 2),
                  (Strings{QVTag::StreamsComing, teacherId, "7", "2", "one", "two", "0"}));
        EXPECT_EQ(received, payloads);
    }
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("Client has confirmed receipt of 2 file stream(s)", kReplyWaitMs));
    // The relayed files go when the relay is over.
    EXPECT_TRUE(
        TestSupport::WaitUntil([] { return CountEntriesNamed(TemporaryRoot(), "QuorvisRelay") == 0; }, kFrameWaitMs));
}

TEST_F(ClassroomTest, AnEmptyStreamIsLeftOutAndOnlyTheRelayedOneIsAnnounced)
{
    StartServer();
    RawUdpPeer teacher, student;
    const std::string teacherId = JoinTeacher(teacher, "T");
    const std::string studentId = Join(student, "S");
    EXPECT_EQ(Ask(teacher, {QVTag::SendFiles, "1", studentId, "0", "2", "empty", "full", "0"}, QVTag::TransferReply),
              (Strings{QVTag::TransferReply, "1"}));
    std::unique_ptr<RawTcpStream> link = RawTcpStream::Connect("127.0.0.1", m_Server.Port());
    ASSERT_TRUE(link);
    ASSERT_TRUE(link->SendFrame(""));
    ASSERT_TRUE(link->SendFrame("bytes"));
    Strings received;
    EXPECT_EQ(ReceiveRelay(student, received, 1), (Strings{QVTag::StreamsComing, teacherId, "0", "1", "full", "0"}));
    EXPECT_EQ(received, Strings{"bytes"});
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("Server has failed to receive file stream 1 of 2", kReplyWaitMs));
}

TEST_F(ClassroomTest, RefusedSendsAndOversizedCountsLeaveTheServerAnswering)
{
    StartServer();
    RawUdpPeer teacher, student;
    JoinTeacher(teacher, "T");
    const std::string studentId = Join(student, "S");
    const std::string huge = "9223372036854775807";
    const std::vector<Strings> refused = {
        // Not a teacher, no answer-to-request flag.
        {QVTag::SendFiles, "1", "1", "0", "0", "0"},
        // A forged answer-to-request flag: no file request was accepted from it.
        {QVTag::SendFiles, "1", "1", "0", "0", "1"},
    };
    for (const Strings& message : refused)
        EXPECT_EQ(Ask(student, message, QVTag::TransferReply), (Strings{QVTag::TransferReply, "0"}));
    const std::vector<Strings> teacherRefused = {
        // One argument more than the counts call for.
        {QVTag::SendFiles, "1", studentId, "0", "0", "0", "extra"},
        {QVTag::SendFiles, huge, studentId, "0", "0", "0"},
        {QVTag::SendFiles, "1", studentId, "0", huge, "a", "0"},
        {QVTag::SendFiles, "-1", "0", "0", "0"},
        {QVTag::RequestFiles, huge, studentId, "0"},
    };
    for (const Strings& message : teacherRefused)
        EXPECT_EQ(Ask(teacher, message, QVTag::TransferReply), (Strings{QVTag::TransferReply, "0"})) << message[1];
    // A pull request with nothing to pull from is refused; one with a count of 0 gets no answer.
    EXPECT_EQ(Ask(teacher, {QVTag::RequestFiles, "2", "0", "-3"}, QVTag::TransferReply),
              (Strings{QVTag::TransferReply, "0"}));
    EXPECT_TRUE(teacher.Send({QVTag::RequestFiles, "0"}, m_Server.Endpoint()));
    EXPECT_TRUE(Silent(teacher, QVTag::TransferReply));
    EXPECT_EQ(Ask(student, {QVTag::Ping}, QVTag::Ping),
              (Strings{QVTag::Ping, QVProtocol::kProtocolVersionText, QVProtocol::kProtocolVersionText}));
}

TEST_F(ClassroomTest, PullRequestsAreRejectedOrServedToTheRequesterOnly)
{
    StartServer();
    RawUdpPeer teacher, holder, other;
    const std::string teacherId = JoinTeacher(teacher, "T");
    const std::string holderId = Join(holder, "H");
    const std::string otherId = Join(other, "O");

    // The holder declines: the teacher hears so.
    EXPECT_EQ(Ask(teacher, {QVTag::RequestFiles, "1", holderId, "9"}, QVTag::TransferReply),
              (Strings{QVTag::TransferReply, "1"}));
    Datagram request;
    ASSERT_TRUE(holder.ReceiveTag(QVTag::FileRequest, request, kReplyWaitMs));
    EXPECT_EQ(request.Strings(), (Strings{QVTag::FileRequest, teacherId, "9"}));
    holder.Send({QVTag::FileRequestAnswer, "0"}, m_Server.Endpoint());
    Datagram rejected;
    ASSERT_TRUE(teacher.ReceiveTag(QVTag::FileRequestRejected, rejected, kReplyWaitMs));
    EXPECT_EQ(rejected.Strings(), (Strings{QVTag::FileRequestRejected, holderId}));

    // The holder accepts and sends; the file goes to the teacher, whatever the holder names.
    EXPECT_EQ(Ask(teacher, {QVTag::RequestFiles, "1", holderId, "9"}, QVTag::TransferReply),
              (Strings{QVTag::TransferReply, "1"}));
    ASSERT_TRUE(holder.ReceiveTag(QVTag::FileRequest, request, kReplyWaitMs));
    holder.Send({QVTag::FileRequestAnswer, "1"}, m_Server.Endpoint());
    // A bystander's forged flag is still refused while the holder's answer is pending.
    EXPECT_EQ(Ask(other, {QVTag::SendFiles, "1", otherId, "9", "0", "1"}, QVTag::TransferReply),
              (Strings{QVTag::TransferReply, "0"}));
    EXPECT_EQ(Ask(holder, {QVTag::SendFiles, "1", otherId, "9", "1", "pulled", "1"}, QVTag::TransferReply),
              (Strings{QVTag::TransferReply, "1"}));
    std::unique_ptr<RawTcpStream> link = RawTcpStream::Connect("127.0.0.1", m_Server.Port());
    ASSERT_TRUE(link);
    ASSERT_TRUE(link->SendFrame("score bytes"));
    Strings received;
    EXPECT_EQ(ReceiveRelay(teacher, received, 1), (Strings{QVTag::StreamsComing, holderId, "9", "1", "pulled", "1"}));
    EXPECT_EQ(received, Strings{"score bytes"});
    EXPECT_TRUE(Silent(other, QVTag::StreamsComing));

    // Pending requests are cancelled by anyone's stop message.
    EXPECT_EQ(Ask(other, {QVTag::StopRequestedFiles}, QVTag::StopRequestedFilesReply),
              (Strings{QVTag::StopRequestedFilesReply, "0"}));
}

TEST_F(ClassroomTest, SimulatedClientTestConnectsAndLeaves)
{
    StartServer();
    const std::string server = "127.0.0.1:" + std::to_string(m_Server.Port());
    std::string output;
    EXPECT_EQ(RunProgram("-test " + server, output), 0) << output;
    EXPECT_TRUE(Contains(output, "Sending client alive message Unique ID: TestClient 0")) << output;
    EXPECT_TRUE(Contains(output, "clients exiting: ")) << output;
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("Adding client id: 1", kReplyWaitMs));
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("Client dead, id 1", kReplyWaitMs));

    output.clear();
    EXPECT_EQ(RunProgram("-test50 " + server, output), 1) << output;
    EXPECT_TRUE(Contains(output, "SERVER MESSAGE: shutdown requested")) << output;
}

} // namespace
