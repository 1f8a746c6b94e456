// The classroom against the real Quorvis program: the teacher role, lists,
// freezing and the file relay, spoken by raw UDP peers and raw TCP streams, and
// by the project's own client session; and the simulated clients of the command line.
#include "Projects/Quorvis/Server/Tests/ClassroomTestFixture.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVClassroomClient.h"
#include "Protocol/QuorvisClient.h"
#include "TestSupport/StrictCopy.h"
#include "TestSupport/TempEnv.h"
#include "TestSupport/WaitUntil.h"
#include "Utils/ProtocolErrorCodes.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const int kClientWaitSeconds = 5;
const char kWrongDigest[] = "00000000000000000000000000000000";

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
    EXPECT_TRUE(TestSupport::WaitUntil(
        [] { return TestSupport::CountEntriesNamed(TestSupport::TemporaryRoot(), {"QuorvisRelay"}) == 0; },
        kFrameWaitMs));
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

// A copy as one written from the protocol's description reads it: a request for
// files names a holder that is a client and ids that are not (one of them twice).
// The holder is asked once and its file comes; each absent id is declined once, as
// a copy learns of every holder that will not send. A request naming no client at
// all is accepted and declined the same way. Each request is one log line, and a
// teacher's repeated requests are written within its sender's budget.
TEST_F(ClassroomTest, AFileRequestAsksEachHolderOnceAndDeclinesEachAbsentOneOnce)
{
    StartServer();
    TestSupport::StrictCopy teacher(m_Server.Endpoint(), "127.0.0.1", "T");
    ASSERT_GT(teacher.Join(), 0);
    ASSERT_TRUE(teacher.BecomeTeacher(kDigest));
    TestSupport::StrictCopy holder(m_Server.Endpoint(), "127.0.0.3", "H");
    const int holderId = holder.Join();
    ASSERT_GT(holderId, 0);
    holder.SetOffer({"pulled", "pulled bytes"});
    holder.StartHandling();
    const int kNoClient = 900;

    EXPECT_EQ(teacher.RequestFiles({kNoClient, holderId, kNoClient, holderId, kNoClient + 1}), 0);
    EXPECT_TRUE(teacher.HandleUntil(
        [&] { return teacher.Deliveries().size() == 1 && teacher.Rejections().size() >= 2; }, kFrameWaitMs));
    EXPECT_TRUE(teacher.Settle());
    EXPECT_EQ(teacher.Rejections(), (std::vector<int>{kNoClient, kNoClient + 1}));
    ASSERT_EQ(teacher.Deliveries().size(), 1u);
    EXPECT_EQ(teacher.Deliveries()[0].senderId, holderId);
    ASSERT_EQ(teacher.Deliveries()[0].streams.size(), 1u);
    EXPECT_EQ(teacher.Deliveries()[0].streams[0].payload, "pulled bytes");
    holder.StopHandling();
    EXPECT_TRUE(holder.Settle());
    EXPECT_EQ(holder.CountHandled(QVTag::FileRequest), 1u);

    EXPECT_EQ(teacher.RequestFiles({kNoClient + 2, kNoClient + 3}), 0);
    EXPECT_TRUE(teacher.HandleUntil([&] { return teacher.Rejections().size() >= 4; }, kReplyWaitMs));
    EXPECT_TRUE(teacher.Settle());
    EXPECT_EQ(teacher.Rejections(), (std::vector<int>{kNoClient, kNoClient + 1, kNoClient + 2, kNoClient + 3}));
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine(
        "from the following client(s): . The server has accepted this request (no client now: " +
            std::to_string(kNoClient + 2) + ", " + std::to_string(kNoClient + 3) + ")",
        kReplyWaitMs));
    int perHolder = 0;
    for (const std::string& line : QuorvisServerRunner::LogLines())
        perHolder += Contains(line, "has failed to receive request to send a file");
    EXPECT_EQ(perHolder, 0);

    // More requests in a minute than a sender's share of the log (the ones above
    // among them): the rest are counted. Without a file to offer, the holder
    // answers every file request with 0.
    holder.ClearOffer();
    holder.StartHandling();
    const int kRequests = 24;
    const int kWritten = 20;
    for (int i = 0; i < kRequests; ++i)
        ASSERT_EQ(teacher.RequestFiles({holderId}), 0) << i;
    int written = 0;
    for (const std::string& line : QuorvisServerRunner::LogLines())
        written += Contains(line, "wants to receive a file stream from the following client(s): ");
    EXPECT_EQ(written, kWritten);
}

// A teacher asking a room for its files again and again at once: every request
// is answered, and one naming the same student over and over costs it once.
TEST_F(ClassroomTest, AnHonestBurstIsAnsweredWholeAndARepeatedIdCostsOnce)
{
    StartServer();
    RawUdpPeer teacher;
    ASSERT_FALSE(JoinTeacher(teacher, "T").empty());
    const int kRoom = 300;
    std::vector<std::unique_ptr<RawUdpPeer>> room;
    Strings ids;
    for (int i = 0; i < kRoom; ++i)
    {
        room.emplace_back(new RawUdpPeer("127.0.0.9"));
        ids.push_back(Join(*room.back(), "S" + std::to_string(i)));
        ASSERT_FALSE(ids.back().empty()) << i;
    }
    Strings roomRequest = {QVTag::RequestFiles, std::to_string(kRoom)};
    roomRequest.insert(roomRequest.end(), ids.begin(), ids.end());
    roomRequest.push_back("0");
    const int kRepeats = 2000;
    Strings repeatRequest = {QVTag::RequestFiles, std::to_string(kRepeats)};
    repeatRequest.insert(repeatRequest.end(), kRepeats, ids[0]);
    repeatRequest.push_back("0");
    const struct
    {
        const char* name;
        const Strings& request;
        int times;
    } bursts[] = {{"the room, ten times", roomRequest, 10},
                  {"one student named 2,000 times, twenty times", repeatRequest, 20}};
    for (const auto& burst : bursts)
    {
        SCOPED_TRACE(burst.name);
        for (int i = 0; i < burst.times; ++i)
            ASSERT_TRUE(teacher.Send(burst.request, m_Server.Endpoint()));
        int accepted = 0;
        for (Datagram reply; accepted < burst.times && teacher.ReceiveTag(QVTag::TransferReply, reply, kReplyWaitMs);)
            accepted += reply.Args() == Strings{"1"} ? 1 : 0;
        EXPECT_EQ(accepted, burst.times);
    }
}

TEST_F(ClassroomTest, SimulatedClientTestConnectsAndLeaves)
{
    StartServer();
    const ProgramRun test = Run({"-test", ServerText()});
    EXPECT_EQ(test.exitCode, 0) << test.All();
    EXPECT_TRUE(Contains(test.All(), "Sending client alive message Unique ID: TestClient 0")) << test.All();
    EXPECT_TRUE(Contains(test.All(), "clients exiting: ")) << test.All();
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("Adding client id: 1", kReplyWaitMs));
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("Client dead, id 1", kReplyWaitMs));

    const ProgramRun test50 = Run({"-test50", ServerText()});
    EXPECT_EQ(test50.exitCode, 1) << test50.All();
    EXPECT_TRUE(Contains(test50.All(), "SERVER MESSAGE: shutdown requested")) << test50.All();
}

TEST_F(ClassroomRelayTest, JoinsStatusAndClassroomRequestsAreAnsweredWhileAStudentKeepsSilent)
{
    StartServer();
    RawUdpPeer teacher("127.0.0.2"), silent("127.0.0.3"), newcomer("127.0.0.4"), latecomer("127.0.0.5"), manager;
    JoinTeacher(teacher, "T");
    const std::string silentId = Join(silent, "S");
    Upload(teacher, {silentId}, {"score"});
    Datagram offer;
    ASSERT_TRUE(silent.ReceiveTag(QVTag::StreamsComing, offer, kFrameWaitMs));

    // The student never answers; while the server waits for it, everyone else is served.
    EXPECT_FALSE(Join(newcomer, "N").empty());
    ASSERT_TRUE(manager.Send({QVTag::StatusRequest, QVProtocol::kProtocolVersionText}, m_Server.Endpoint()));
    int records = 0;
    bool ended = false;
    for (Datagram datagram; !ended && manager.Receive(datagram, kReplyWaitMs);)
    {
        records += datagram.Tag() == QVTag::StatusClientRecord;
        ended = datagram.Tag() == QVTag::Acknowledgement;
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(records, 3);
    EXPECT_EQ(Ask(teacher, {QVTag::ListClients}, QVTag::ClientList).size(),
              1 + 2 * QVProtocol::kClientListRecordFields);
    // The server's log orders what it did: a latecomer let in after the last answer
    // is written before the wait ran out. (Reading the log only later would blame
    // the server for a test that a busy machine held up past the five seconds.)
    const std::string latecomerId = Join(latecomer, "L");
    ASSERT_FALSE(latecomerId.empty());
    const std::string admitted = latecomer.Endpoint().Text() + " : Adding client id: " + latecomerId;
    ASSERT_TRUE(QuorvisServerRunner::WaitForLogLine(admitted, kReplyWaitMs));
    const std::string log = QuorvisServerRunner::LogText();
    EXPECT_LT(log.find(admitted), log.find(kOfferUnanswered)) << "answered only once the wait was over";
}

// Requests that cost the server as much as one datagram can ask, from 200
// addresses that are no client, from another port of the teacher's address, and
// from a client on another port of it: none spends what the teacher gets. Its
// list, notice, file request and push, as a copy written from the protocol makes
// them, are each answered right after each flood: once the server has read it (a
// PING sent after the flood is answered after it), within a copy's wait. How long the
// reading itself takes is the machine's: under the sanitizers, on a machine ten times
// over-committed, it passed the copy's 5 s.
TEST_F(ClassroomRelayTest, NoStrangerAndNoOtherEntrySpendsWhatATeacherGets)
{
    StartServer();
    std::unique_ptr<TestSupport::StrictCopy> teacher = Copy("127.0.0.7", "T", true);
    std::unique_ptr<TestSupport::StrictCopy> student = Copy("127.0.0.8", "S");
    const int studentId = student->ClientId();
    student->StartHandling();
    // Every id the same, as many as a datagram holds.
    Strings request = {QVTag::RequestFiles, "2037"};
    request.insert(request.end(), 2037, "1");
    request.push_back("0");
    Strings notify = {QVTag::NotifyClients};
    notify.insert(notify.end(), 2040, "1");

    std::vector<std::unique_ptr<RawUdpPeer>> outsiders;
    for (int i = 1; i <= 200; ++i)
        outsiders.emplace_back(new RawUdpPeer("127.0.3." + std::to_string(i)));
    RawUdpPeer otherPort("127.0.0.7"), neighbour("127.0.0.7");
    // Reading a flood's 400 datagrams of 2,000 ids each, on the slowest build and machine.
    const int kFloodReadMs = TestSupport::ScaledForBuild(30000);
    ASSERT_FALSE(Join(neighbour, "N").empty());
    const struct
    {
        const char* name;
        std::vector<RawUdpPeer*> senders;
        int each;
    } floods[] = {
        {"200 addresses that are no client", {}, 1},
        {"another port of the teacher's address", {&otherPort}, 100},
        {"a client on another port of the teacher's address", {&neighbour}, 100},
    };
    int notices = 0;
    for (const auto& flood : floods)
    {
        SCOPED_TRACE(flood.name);
        std::vector<RawUdpPeer*> senders = flood.senders;
        if (senders.empty())
            for (const std::unique_ptr<RawUdpPeer>& outsider : outsiders)
                senders.push_back(outsider.get());
        for (int i = 0; i < flood.each; ++i)
            for (RawUdpPeer* sender : senders)
            {
                ASSERT_TRUE(sender->Send(request, m_Server.Endpoint()));
                ASSERT_TRUE(sender->Send(notify, m_Server.Endpoint()));
            }
        RawUdpPeer barrier;
        ASSERT_FALSE(barrier.Ask({QVTag::Ping}, m_Server.Endpoint(), QVTag::Ping, kFloodReadMs).empty());
        std::vector<std::vector<std::string>> records;
        EXPECT_EQ(teacher->ListClients(true, false, records), 0);
        EXPECT_FALSE(records.empty());
        EXPECT_TRUE(teacher->Notify({studentId}));
        ++notices;
        EXPECT_TRUE(TestSupport::WaitUntil([&] { return static_cast<int>(student->Notices()) == notices; },
                                           TestSupport::ScaledForBuild(kReplyWaitMs)));
        EXPECT_EQ(teacher->RequestFiles({studentId}), 0);
        EXPECT_EQ(teacher->SendFiles({studentId}, {{"pushed", "pushed bytes"}}), 0);
    }
}

// Forged senders (poll answers from more addresses than the log counts apart)
// hide no client's line: a teacher's file request, a student's receipt and its
// refused send are written, each with its sender; a teacher beyond its own
// budget of request lines is counted with its own address.
TEST_F(ClassroomRelayTest, ForgedSendersHideNoClientsLineAndAClientBeyondItsBudgetIsNamed)
{
    StartServer();
    std::unique_ptr<TestSupport::StrictCopy> teacher = Copy("127.0.0.7", "T", true);
    RawUdpPeer student("127.0.0.8");
    const std::string studentId = Join(student, "S");
    ASSERT_FALSE(studentId.empty());
    const size_t kForged = 4097;
    for (size_t i = 0; i < kForged; ++i)
    {
        RawUdpPeer one("127.0." + std::to_string(16 + i / 250) + "." + std::to_string(1 + i % 250));
        ASSERT_TRUE(one.Send({QVTag::PollAnswer}, m_Server.Endpoint()));
    }
    RawUdpPeer probe;
    ASSERT_EQ(Ask(probe, {QVTag::Ping}, QVTag::Ping).size(), 3u);

    // Within their budgets: written with their senders.
    const std::string teacherName = teacher->Endpoint().Text();
    const std::string studentName = student.Endpoint().Text();
    EXPECT_EQ(teacher->RequestFiles({std::stoi(studentId)}), 0);
    ASSERT_TRUE(student.Send({QVTag::StreamReceipt, "1", "2"}, m_Server.Endpoint()));
    EXPECT_EQ(Ask(student, {QVTag::SendFiles, "1", "1", "0", "1", "refused", "0"}, QVTag::TransferReply),
              (Strings{QVTag::TransferReply, "0"}));
    const struct
    {
        std::string from;
        std::string line;
    } written[] = {
        {teacherName, "has informed the server that it wants to receive a file stream from the following client(s): " +
                          studentId + ". The server has accepted this request"},
        {studentName, "Client has confirmed receipt of 2 file stream(s)"},
        {studentName, "has informed the server that it wants to send a file stream to the following client ID(s): 1. "
                      "The server has rejected this request"},
    };
    for (const auto& w : written)
    {
        SCOPED_TRACE(w.line);
        EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine(w.from + " : ", kReplyWaitMs) && LogHas(w.line));
        int found = 0;
        for (const std::string& line : QuorvisServerRunner::LogLines())
            found += Contains(line, w.from + " : ") && Contains(line, w.line);
        EXPECT_EQ(found, 1);
    }

    // Beyond the teacher's budget of request lines in a minute (the first among them).
    const int kWritten = 20;
    const int kBeyond = 3;
    for (int i = 1; i < kWritten + kBeyond; ++i)
        ASSERT_EQ(teacher->RequestFiles({std::stoi(studentId)}), 0) << i;
    EXPECT_EQ(m_Server.Stop(SIGTERM), 0);
    EXPECT_TRUE(LogHas("Request for files from other clients: " + std::to_string(kBeyond) + " more like this from " +
                       teacherName + " in the last minute"))
        << QuorvisServerRunner::LogText();
}

// A teacher's sends write the log within its share of it; beyond that each is
// counted, and the minute's are summed up with the teacher's address.
TEST_F(ClassroomRelayTest, ATeachersSendsBeyondItsShareOfTheLogAreSummedUpWithIt)
{
    StartServer();
    std::unique_ptr<TestSupport::StrictCopy> teacher = Copy("127.0.0.7", "T", true);
    std::unique_ptr<TestSupport::StrictCopy> student = Copy("127.0.0.8", "S");
    const int studentId = student->ClientId();
    student->StartHandling();
    // Each send writes some 600 bytes: far more than a sender's share at once.
    const int kSends = 200;
    for (int i = 0; i < kSends; ++i)
    {
        ASSERT_EQ(teacher->SendFiles({studentId}, {{"note", "bytes"}}), 0) << i;
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return static_cast<int>(student->Deliveries().size()) == i + 1; },
                                           TestSupport::ScaledForBuild(kFrameWaitMs)))
            << i;
    }
    EXPECT_EQ(m_Server.Stop(SIGTERM), 0);
    // Every send once: written, or counted in a minute's sum (a loaded machine may
    // take more than one).
    const std::string summary = "Sends of files beyond what one sender writes to the log, counted and not written: ";
    const std::string from = " from " + teacher->Endpoint().Text() + " in the last minute, with ";
    int written = 0;
    int counted = 0;
    for (const std::string& line : QuorvisServerRunner::LogLines())
    {
        written += Contains(line, "Processing Send File To Clients message from teacher client");
        const size_t at = line.find(summary);
        if (at != std::string::npos && Contains(line, from))
            counted += std::stoi(line.substr(at + summary.size()));
    }
    EXPECT_GT(written, 0);
    EXPECT_GT(counted, 0);
    EXPECT_EQ(written + counted, kSends);
}

TEST_F(ClassroomRelayTest, TransfersRunSideBySideAndAStalledOneHoldsUpNoOther)
{
    StartServer();
    RawUdpPeer first("127.0.0.2"), silent("127.0.0.3"), second("127.0.0.4"), student("127.0.0.5"),
        trickler("127.0.0.6");
    JoinTeacher(first, "T1");
    JoinTeacher(second, "T2");
    JoinTeacher(trickler, "T3");
    const std::string silentId = Join(silent, "S1");
    const std::string studentId = Join(student, "S2");

    // One upload stops halfway through its frame; one relay waits for a student
    // who never answers.
    EXPECT_EQ(Ask(trickler, {QVTag::SendFiles, "1", silentId, "0", "1", "half", "0"}, QVTag::TransferReply),
              (Strings{QVTag::TransferReply, "1"}));
    std::unique_ptr<RawTcpStream> stalled = ConnectFrom(trickler);
    const std::string frame = TestSupport::PackFrame(Payload(100000, 4));
    ASSERT_TRUE(stalled && stalled->SendAll(frame.substr(0, frame.size() / 2)));
    Upload(first, {silentId}, {"for nobody"});
    Datagram offer;
    ASSERT_TRUE(silent.ReceiveTag(QVTag::StreamsComing, offer, kFrameWaitMs));

    // Meanwhile another teacher's request is answered and its file passes whole.
    const std::string payload = Payload(3 * 1024 * 1024, 5);
    Upload(second, {studentId}, {payload});
    std::unique_ptr<RawTcpStream> download = TakeOffer(student);
    ASSERT_TRUE(download);
    std::string received;
    ASSERT_TRUE(download->ReceiveFrame(received, kFrameWaitMs));
    EXPECT_EQ(TestSupport::Md5Digest(received), TestSupport::Md5Digest(payload));
    // The student's own offer was taken at once; the silent one's runs out whenever the
    // machine lets it, and says so under the silent student's address only.
    EXPECT_FALSE(LogHas(student.Endpoint().Text() + " : " + kOfferUnanswered));
    EXPECT_FALSE(LogHas("Server has failed to receive file stream"));
}

TEST_F(ClassroomRelayTest, ConnectionsThatAreNotThePeersAreClosedWithoutEndingItsWait)
{
    StartServer();
    RawUdpPeer teacher("127.0.0.2"), student("127.0.0.3"), manager;
    JoinTeacher(teacher, "T");
    const std::string studentId = Join(student, "S");
    // A manager's link that awaits its connection keeps the stream link listening throughout.
    ASSERT_EQ(Ask(manager, {QVTag::OpenStreamLinkRequest}, QVTag::Acknowledgement).size(), 1u);
    EXPECT_EQ(Ask(teacher, {QVTag::SendFiles, "1", studentId, "0", "1", "score", "0"}, QVTag::TransferReply),
              (Strings{QVTag::TransferReply, "1"}));

    // From the teacher's address, but no file stream: closed, and the teacher still gets in.
    std::unique_ptr<RawTcpStream> impostor = ConnectFrom(teacher);
    ASSERT_TRUE(impostor && impostor->SendAll("GET / HTTP/1.0\r\n\r\n"));
    EXPECT_TRUE(impostor->WaitForClose(kReplyWaitMs));
    EXPECT_TRUE(
        QuorvisServerRunner::WaitForLogLine("Closed a stream link connection that sent no file stream", kReplyWaitMs));
    // More than a connection buffers: the file is still on its way while the
    // student's second connection comes.
    const std::string payload = Payload(8 * 1024 * 1024, 6);
    std::unique_ptr<RawTcpStream> upload = ConnectFrom(teacher);
    ASSERT_TRUE(upload && upload->SendFrame(payload));

    // A second connection from the student's address is turned away; the first gets the file.
    std::unique_ptr<RawTcpStream> download = TakeOffer(student);
    std::unique_ptr<RawTcpStream> second = ConnectFrom(student);
    ASSERT_TRUE(download && second);
    EXPECT_TRUE(second->WaitForClose(kReplyWaitMs));
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("Refused a second stream link connection", kReplyWaitMs));
    std::string received;
    ASSERT_TRUE(download->ReceiveFrame(received, kFrameWaitMs));
    EXPECT_TRUE(received == payload);
}

// A connection from the address whose receive buffer is as small as the system
// allows, so that the server's writes stop part-way again and again.
std::unique_ptr<RawTcpStream> ConnectSmallFrom(const std::string& ip, uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int smallest = 1;
    sockaddr_in local = {}, server = {};
    local.sin_family = server.sin_family = AF_INET;
    server.sin_port = htons(port);
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof(smallest)) != 0 ||
        ::inet_pton(AF_INET, ip.c_str(), &local.sin_addr) != 1 ||
        ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof(server)) != 0)
    {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<RawTcpStream>(new RawTcpStream(fd));
}

// The relayed frame is the teacher's byte for byte, for a student that takes it
// through a small window (the server's writes taken in part) as for one that
// takes it at once, with a length that is no multiple of any write.
TEST_F(ClassroomRelayTest, AFileReachesAStudentThatTakesItSlowlyByteForByte)
{
    StartServer();
    RawUdpPeer teacher("127.0.0.2"), slow("127.0.0.3"), quick("127.0.0.4");
    JoinTeacher(teacher, "T");
    const std::string slowId = Join(slow, "S1");
    const std::string quickId = Join(quick, "S2");
    const std::string payload = Payload(2 * 1024 * 1024 + 4097, 8);
    const std::string frame = TestSupport::PackFrame(payload);
    Upload(teacher, {slowId, quickId}, {payload});

    Datagram offer;
    ASSERT_TRUE(slow.ReceiveTag(QVTag::StreamsComing, offer, kFrameWaitMs));
    slow.Send({QVTag::StreamsReady, "1"}, m_Server.Endpoint());
    std::unique_ptr<RawTcpStream> slowLink = ConnectSmallFrom(slow.Ip(), m_Server.Port());
    std::unique_ptr<RawTcpStream> quickLink = TakeOffer(quick);
    ASSERT_TRUE(slowLink && quickLink);
    for (RawTcpStream* link : {slowLink.get(), quickLink.get()})
    {
        std::string received;
        EXPECT_TRUE(link->ReceiveExactly(frame.size(), received, kFrameWaitMs));
        EXPECT_TRUE(received == frame);
        EXPECT_TRUE(link->WaitForClose(kReplyWaitMs));
    }
}

TEST_F(ClassroomRelayTest, ATeacherWhoseFilesDidNotArriveIsToldSo)
{
    StartServer();
    RawUdpPeer teacher("127.0.0.2"), holder("127.0.0.3");
    const std::string teacherId = JoinTeacher(teacher, "T");
    const std::string holderId = Join(holder, "H");
    std::string damaged = TestSupport::PackFrame("score bytes");
    damaged.back() ^= 1;

    // Its own send: the stream failed its digest and nothing was relayed. The
    // request was answered long ago: the teacher is warned.
    EXPECT_EQ(Ask(teacher, {QVTag::SendFiles, "1", holderId, "0", "1", "score", "0"}, QVTag::TransferReply),
              (Strings{QVTag::TransferReply, "1"}));
    std::unique_ptr<RawTcpStream> link = ConnectFrom(teacher);
    ASSERT_TRUE(link && link->SendAll(damaged));
    Datagram answer;
    ASSERT_TRUE(teacher.ReceiveTag(QVTag::Warning, answer, kReplyWaitMs)) << QuorvisServerRunner::LogText();
    EXPECT_EQ(answer.Strings(), (Strings{QVTag::Warning, "Your files did not reach the client(s) with ID " + holderId +
                                                             " (the server did not receive them)."}));

    // A file it asked for: the holder's stream failed, and the request is declined.
    EXPECT_EQ(Ask(teacher, {QVTag::RequestFiles, "1", holderId, "4"}, QVTag::TransferReply),
              (Strings{QVTag::TransferReply, "1"}));
    ASSERT_TRUE(holder.ReceiveTag(QVTag::FileRequest, answer, kReplyWaitMs));
    holder.Send({QVTag::FileRequestAnswer, "1"}, m_Server.Endpoint());
    EXPECT_EQ(Ask(holder, {QVTag::SendFiles, "1", teacherId, "4", "1", "pulled", "1"}, QVTag::TransferReply),
              (Strings{QVTag::TransferReply, "1"}));
    link = ConnectFrom(holder);
    ASSERT_TRUE(link && link->SendAll(damaged));
    ASSERT_TRUE(teacher.ReceiveTag(QVTag::FileRequestRejected, answer, kReplyWaitMs));
    EXPECT_EQ(answer.Strings(), (Strings{QVTag::FileRequestRejected, holderId}));
    EXPECT_TRUE(Silent(holder, QVTag::TransferReply));
}

// 32 transfers are open at once: a send beyond them waits for one to end no longer
// than its teacher waits for the answer, then is refused. A manager's log link is
// not one of them.
TEST_F(ClassroomRelayTest, PastTheCapASendIsRefusedUntilOneEndsAndTheLogStillComes)
{
    StartServer();
    RawUdpPeer student("127.0.0.3"), late("127.0.0.4"), manager;
    const std::string studentId = Join(student, "S");
    // Sends with nothing to send, each awaiting its teacher's connection: a teacher
    // an address, since one address awaits one connection at a time.
    const Strings request = {QVTag::SendFiles, "1", studentId, "0", "0", "0"};
    std::vector<std::unique_ptr<RawUdpPeer>> teachers;
    for (int i = 0; i < kMaxOpenTransfers; ++i)
    {
        teachers.emplace_back(new RawUdpPeer("127.0.1." + std::to_string(i + 1)));
        JoinTeacher(*teachers.back(), "T" + std::to_string(i));
        ASSERT_EQ(Ask(*teachers.back(), request, QVTag::TransferReply), (Strings{QVTag::TransferReply, "1"})) << i;
    }
    JoinTeacher(late, "L");
    EXPECT_EQ(Ask(late, request, QVTag::TransferReply), (Strings{QVTag::TransferReply, "0"}));
    EXPECT_TRUE(
        QuorvisServerRunner::WaitForLogLine("Refused the send-files request: 32 transfers are open", kReplyWaitMs));

    ASSERT_EQ(Ask(manager, {QVTag::OpenStreamLinkRequest}, QVTag::Acknowledgement), Strings{QVTag::Acknowledgement});
    EXPECT_EQ(DownloadLogOverLink(manager).rfind("Marovant Quorvis", 0), 0u);

    // One of them ends: a send is taken again.
    std::unique_ptr<RawTcpStream> link = ConnectFrom(*teachers.front());
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->WaitForClose(kReplyWaitMs));
    EXPECT_EQ(Ask(late, request, QVTag::TransferReply), (Strings{QVTag::TransferReply, "1"}));
}

// Each way the server stops or moves, with an upload halfway through its frame and
// a manager's link that awaits its connection: the upload's link is closed and
// logged, and so is the manager's, except at a stop (the log can still be read
// then); the teacher is warned before any closing notice.
TEST_F(ClassroomRelayTest, EveryWayOfStoppingEndsTheOpenTransfersAndSaysSo)
{
    struct Case
    {
        const char* name;
        Strings arguments;
        std::function<void(QuorvisServerRunner&, RawUdpPeer&)> stop;
        const char* reason;
        bool exits;
        bool managerLinkEnds;
    };
    const Case cases[] = {
        {"SIGTERM",
         {},
         [](QuorvisServerRunner& s, RawUdpPeer&) { s.Signal(SIGTERM); },
         "the server is stopping",
         true,
         true},
        {"SIGINT",
         {},
         [](QuorvisServerRunner& s, RawUdpPeer&) { s.Signal(SIGINT); },
         "the server is stopping",
         true,
         true},
        {"SIGHUP with -D",
         {"-D"},
         [](QuorvisServerRunner& s, RawUdpPeer&) { s.Signal(SIGHUP); },
         "the server is stopping",
         false,
         true},
        {"QuitServerRequest",
         {},
         [](QuorvisServerRunner& s, RawUdpPeer& manager) { manager.Send({QVTag::QuitServerRequest}, s.Endpoint()); },
         "the server is stopping",
         true,
         true},
        {"StopServerRequest",
         {},
         [](QuorvisServerRunner& s, RawUdpPeer& manager) { manager.Send({QVTag::StopServerRequest}, s.Endpoint()); },
         "the server is stopping",
         false,
         false},
        {"a port change",
         {},
         [](QuorvisServerRunner& s, RawUdpPeer& manager) {
             const std::string port = std::to_string(TestSupport::FreeUdpAndTcpPort());
             manager.Send({QVTag::SetVariableRequest, "PORT", port}, s.Endpoint());
         },
         "the port changed",
         false,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QuorvisServerRunner server(QUORVIS_BINARY);
        server.SetValue("Password", kDigest);
        ASSERT_TRUE(server.Start(c.arguments)) << server.Stderr();
        RawUdpPeer teacher("127.0.0.2"), student("127.0.0.3"), manager;
        auto ask = [&](RawUdpPeer& peer, const Strings& message, const std::string& tag) {
            return peer.Ask(message, server.Endpoint(), tag, kReplyWaitMs);
        };
        ASSERT_EQ(ask(teacher, SessionStartMessage("T"), QVTag::SessionReply).size(), 2u);
        ASSERT_EQ(ask(teacher, {QVTag::TakeTeacherRole, kDigest}, QVTag::TeacherGranted).size(), 1u);
        const Strings joined = ask(student, SessionStartMessage("S"), QVTag::SessionReply);
        ASSERT_EQ(joined.size(), 2u);
        const std::string& studentId = joined[1];
        ASSERT_EQ(ask(teacher, {QVTag::SendFiles, "1", studentId, "0", "1", "score", "0"}, QVTag::TransferReply),
                  (Strings{QVTag::TransferReply, "1"}));
        std::unique_ptr<RawTcpStream> upload = RawTcpStream::Connect("127.0.0.1", server.Port(), teacher.Ip());
        const std::string frame = TestSupport::PackFrame(Payload(50000, 7));
        ASSERT_TRUE(upload && upload->SendAll(frame.substr(0, frame.size() / 2)));
        ASSERT_EQ(ask(manager, {QVTag::OpenStreamLinkRequest}, QVTag::Acknowledgement).size(), 1u);
        // The upload's bytes are in once a request after them is answered.
        ASSERT_EQ(ask(teacher, {QVTag::Ping}, QVTag::Ping).size(), 3u);

        c.stop(server, manager);
        EXPECT_TRUE(upload->WaitForClose(kReplyWaitMs));
        const std::string closed = std::string(" : Closed the stream link: ") + c.reason;
        EXPECT_TRUE(server.WaitForStdout(teacher.Endpoint().Text() + closed, kReplyWaitMs)) << server.Stdout();
        if (c.managerLinkEnds)
            EXPECT_TRUE(server.WaitForStdout(manager.Endpoint().Text() + closed, kReplyWaitMs)) << server.Stdout();
        else
            EXPECT_TRUE(RawTcpStream::Connect("127.0.0.1", server.Port(), manager.Ip()));
        // The warning comes first, from the port the teacher knows.
        Datagram datagram;
        while (teacher.Receive(datagram, kReplyWaitMs) && datagram.Tag() != QVTag::Warning)
            EXPECT_NE(datagram.Tag(), QVTag::ClosingNotice);
        EXPECT_EQ(datagram.Strings(), (Strings{QVTag::Warning, "Your files did not reach the client(s) with ID " +
                                                                   studentId + " (" + c.reason + ")."}));
        EXPECT_EQ(datagram.from, server.Endpoint());
        int exitCode = -1;
        if (c.exits)
        {
            EXPECT_TRUE(server.WaitForExit(exitCode, kReplyWaitMs));
            EXPECT_EQ(exitCode, 0);
        }
        else
        {
            EXPECT_TRUE(server.IsRunning());
        }
    }
}

} // namespace
