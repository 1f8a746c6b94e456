// Classroom cases that wait out the server's real answer time-outs.
#include "Projects/Quorvis/Server/Tests/ClassroomTestFixture.h"
#include "TestSupport/TempEnv.h"
#include "TestSupport/WaitUntil.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Longer than the server's 5-second wait for an answer.
const int kRetryWaitMs = 15000;
// A relay to a client that left waits out two offers of five seconds each.
const int kServerIdleWaitMs = 60000;

// The server's bound on a frame without its payload, and room after it.
const int kFrameBoundMs = 30000;
const int kAfterBoundMs = 15000;

class ClassroomSlowTest : public ClassroomRelayTest
{
protected:
    void SetUp() override { StartServer(); }

    // The log lines that hold the text.
    static int CountLines(const std::string& text)
    {
        int count = 0;
        for (const std::string& line : QuorvisServerRunner::LogLines())
            count += Contains(line, text);
        return count;
    }
};

TEST_F(ClassroomSlowTest, AnUnansweredOfferIsMadeOnceMoreAndAnUnansweredFileRequestIsDeclined)
{
    RawUdpPeer teacher, student;
    const std::string teacherId = Join(teacher, "T");
    ASSERT_EQ(Ask(teacher, {QVTag::TakeTeacherRole, kDigest}, QVTag::TeacherGranted).size(), 1u);
    const std::string studentId = Join(student, "S");

    EXPECT_EQ(Ask(teacher, {QVTag::SendFiles, "1", studentId, "0", "1", "f", "0"}, QVTag::TransferReply),
              (Strings{QVTag::TransferReply, "1"}));
    std::unique_ptr<RawTcpStream> link = RawTcpStream::Connect("127.0.0.1", m_Server.Port());
    ASSERT_TRUE(link);
    ASSERT_TRUE(link->SendFrame("data"));
    Datagram first, second;
    ASSERT_TRUE(student.ReceiveTag(QVTag::StreamsComing, first, kRetryWaitMs));
    // Silence: the same offer comes once more.
    ASSERT_TRUE(student.ReceiveTag(QVTag::StreamsComing, second, kRetryWaitMs));
    EXPECT_EQ(first.Strings(), second.Strings());
    student.Send({QVTag::StreamsReady, "1"}, m_Server.Endpoint());
    std::unique_ptr<RawTcpStream> down = RawTcpStream::Connect("127.0.0.1", m_Server.Port());
    ASSERT_TRUE(down);
    std::string payload;
    EXPECT_TRUE(down->ReceiveFrame(payload, kRetryWaitMs));
    EXPECT_EQ(payload, "data");
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine(
        "Client has failed to accept request to receive file stream(s). Trying again...", kReplyWaitMs));

    // A holder that never answers counts as declined.
    EXPECT_EQ(Ask(teacher, {QVTag::RequestFiles, "1", studentId, "0"}, QVTag::TransferReply),
              (Strings{QVTag::TransferReply, "1"}));
    Datagram rejected;
    ASSERT_TRUE(teacher.ReceiveTag(QVTag::FileRequestRejected, rejected, kRetryWaitMs));
    EXPECT_EQ(rejected.Strings(), (Strings{QVTag::FileRequestRejected, studentId}));
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine(
        "Client ID " + studentId + " has failed to receive request to send a file to client ID " + teacherId,
        kReplyWaitMs));
}

// A holder that accepts a file request and never sends: once the time a peer has
// to connect is up, its teacher hears that no file comes (logged once), the next
// pending request is put to its holder, and a send that comes too late is refused.
TEST_F(ClassroomSlowTest, AHolderThatAcceptsAndNeverSendsIsDeclinedAndTheNextHolderIsAsked)
{
    // The server's wait for the holder's send, and room after it.
    const int kHolderSendWaitMs = 30000;
    std::unique_ptr<TestSupport::StrictCopy> teacher = Copy("127.0.0.2", "T", true);
    RawUdpPeer silent("127.0.0.3");
    const std::string silentId = Join(silent, "Q");
    std::unique_ptr<TestSupport::StrictCopy> holder = Copy("127.0.0.4", "H");
    holder->SetOffer({"pulled", "pulled bytes"});
    holder->StartHandling();
    ASSERT_EQ(teacher->RequestFiles({std::stoi(silentId), holder->ClientId()}), 0);
    Datagram request;
    ASSERT_TRUE(silent.ReceiveTag(QVTag::FileRequest, request, kReplyWaitMs));
    ASSERT_TRUE(silent.Send({QVTag::FileRequestAnswer, "1"}, m_Server.Endpoint()));

    ASSERT_TRUE(teacher->HandleUntil([&] { return !teacher->Rejections().empty() && !teacher->Deliveries().empty(); },
                                     kHolderSendWaitMs + kRetryWaitMs));
    EXPECT_EQ(teacher->Rejections(), std::vector<int>{std::stoi(silentId)});
    ASSERT_EQ(teacher->Deliveries()[0].streams.size(), 1u);
    EXPECT_EQ(teacher->Deliveries()[0].streams[0].payload, "pulled bytes");
    EXPECT_EQ(Ask(silent, {QVTag::SendFiles, "1", std::to_string(teacher->ClientId()), "0", "1", "late", "1"},
                  QVTag::TransferReply),
              (Strings{QVTag::TransferReply, "0"}));
    EXPECT_TRUE(teacher->Settle());
    EXPECT_EQ(teacher->Rejections(), std::vector<int>{std::stoi(silentId)});
    int told = 0;
    for (const std::string& line : QuorvisServerRunner::LogLines())
        told += Contains(line, "client with ID " + silentId + " did not reach it (it sent nothing within 30 s");
    EXPECT_EQ(told, 1);
}

// The teacher's send got its "1" before the student was asked: when the student
// never answers, the teacher is warned, and its next send is answered by its own reply.
TEST_F(ClassroomSlowTest, ATeacherIsWarnedWhenTheStudentNeverAnswersTheOffer)
{
    std::unique_ptr<TestSupport::StrictCopy> teacher = Copy("127.0.0.2", "T", true);
    std::unique_ptr<TestSupport::StrictCopy> student = Copy("127.0.0.4", "S", false);
    RawUdpPeer silent("127.0.0.3");
    const std::string silentId = Join(silent, "Q");
    ASSERT_EQ(teacher->SendFiles({std::stoi(silentId)}, {{"f", "data"}}), 0);

    ASSERT_TRUE(teacher->HandleUntil([&] { return !teacher->Warnings().empty(); }, 2 * kRetryWaitMs));
    EXPECT_EQ(teacher->Warnings(), Strings{"Your files did not reach the client(s) with ID " + silentId + "."});
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine(
        "Client has failed to accept request to receive file stream(s). Trying again...", kReplyWaitMs));
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine(
        "has been warned that its file stream(s) did not reach client ID(s) " + silentId, kReplyWaitMs));
    EXPECT_EQ(teacher->SendFiles({student->ClientId()}, {{"g", "more"}}), 0);
    ASSERT_TRUE(student->HandleUntil([&] { return !student->Deliveries().empty(); }, kFrameWaitMs));
    EXPECT_EQ(student->Deliveries()[0].streams[0].payload, "more");
}

// A frame's header alone earns no time for the length it announces: its payload
// earns a second per MiB as it comes, so a stream that stops is given up at the
// fixed bound, not 256 seconds later.
TEST_F(ClassroomSlowTest, AnAnnouncedLengthEarnsItsTimeOnlyAsItsBytesCome)
{
    RawUdpPeer teacher("127.0.0.2"), student("127.0.0.3");
    JoinTeacher(teacher, "T");
    AskToSend(teacher, Join(student, "S"), "big");
    std::unique_ptr<RawTcpStream> upload = ConnectFrom(teacher);
    // "MULT" and a length of 256 MiB, the most a frame may have.
    const std::string header("MULT\x10\0\0\0", 8);
    ASSERT_TRUE(upload && upload->SendAll(header + Payload(1000, 8)));
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("Server has failed to receive file stream 1 of 1",
                                                    kFrameBoundMs + kAfterBoundMs));
    EXPECT_TRUE(upload->WaitForClose(kReplyWaitMs));
}

// A process on the teacher's address that connects first and stays silent holds
// the upload no longer than the frame's bound: the teacher's own connection, kept
// aside meanwhile, then takes its place and the file passes.
TEST_F(ClassroomSlowTest, TheTeachersOwnConnectionTakesOverFromASilentOne)
{
    RawUdpPeer teacher("127.0.0.2");
    JoinTeacher(teacher, "T");
    std::unique_ptr<TestSupport::StrictCopy> student = Copy("127.0.0.3", "S", false);
    AskToSend(teacher, std::to_string(student->ClientId()), "score");
    std::unique_ptr<RawTcpStream> squatter = ConnectFrom(teacher);
    ASSERT_EQ(Ask(teacher, {QVTag::Ping}, QVTag::Ping).size(), 3u);
    std::unique_ptr<RawTcpStream> own = ConnectFrom(teacher);
    ASSERT_TRUE(own && own->SendFrame("score bytes"));

    ASSERT_TRUE(student->HandleUntil([&] { return !student->Deliveries().empty(); }, kFrameBoundMs + kAfterBoundMs));
    EXPECT_EQ(student->Deliveries()[0].streams[0].payload, "score bytes");
    EXPECT_TRUE(squatter->WaitForClose(kReplyWaitMs));
    EXPECT_TRUE(
        QuorvisServerRunner::WaitForLogLine("Closed a stream link connection that sent no file stream", kReplyWaitMs));
}

// A student whose program is busy for longer than two offers while the teacher
// hands out two files one after the other: the first delivery gives up and the
// teacher is warned, and other students' files pass meanwhile. When the student
// reads its queue it answers the old offers first, in turn; those links are
// refused, and only then is the second file offered: it arrives under its own name.
TEST_F(ClassroomSlowTest, AStudentBusyPastTwoOffersGetsTheNextFileUnderItsOwnName)
{
    std::unique_ptr<TestSupport::StrictCopy> teacher = Copy("127.0.0.2", "T", true);
    std::unique_ptr<TestSupport::StrictCopy> busy = Copy("127.0.0.3", "B"), other = Copy("127.0.0.4", "O");
    const std::string busyId = std::to_string(busy->ClientId());
    const std::string first = Payload(50000, 1), second = Payload(50000, 2);
    ASSERT_EQ(teacher->SendFiles({busy->ClientId()}, {{"first", first}}), 0);
    ASSERT_EQ(teacher->SendFiles({busy->ClientId()}, {{"second", second}}), 0);
    ASSERT_TRUE(teacher->HandleUntil([&] { return !teacher->Warnings().empty(); }, kServerIdleWaitMs));
    EXPECT_EQ(teacher->Warnings(), Strings{"Your files did not reach the client(s) with ID " + busyId + "."});
    ASSERT_EQ(teacher->SendFiles({other->ClientId()}, {{"third", "third bytes"}}), 0);
    ASSERT_TRUE(other->HandleUntil([&] { return !other->Deliveries().empty(); }, kFrameWaitMs));

    ASSERT_TRUE(busy->HandleUntil([&] { return !busy->Deliveries().empty(); }, kRetryWaitMs));
    ASSERT_TRUE(busy->Settle());
    ASSERT_EQ(busy->Deliveries().size(), 1u);
    ASSERT_EQ(busy->Deliveries()[0].streams.size(), 1u);
    EXPECT_EQ(busy->Deliveries()[0].streams[0].name, "second");
    EXPECT_TRUE(busy->Deliveries()[0].streams[0].payload == second);
    EXPECT_EQ(busy->CountHandled(QVTag::StreamsComing), 3u);
    EXPECT_EQ(CountLines("Refused the stream link of an answer to an offer whose delivery is over"), 2);
    ASSERT_TRUE(teacher->Settle());
    EXPECT_EQ(teacher->Warnings().size(), 1u);
}

// Five students behind one address (a school's NAT) each hold a file that takes
// their program a second to read: the teacher who asks all five gets all five
// files, and none is said to have declined. Each holder is asked once the one
// before has sent its file.
TEST_F(ClassroomSlowTest, EveryHolderBehindOneAddressSendsItsFile)
{
    const int kHolders = 5;
    const int kReadingMs = 1000;
    std::unique_ptr<TestSupport::StrictCopy> teacher = Copy("127.0.0.2", "T", true);
    std::vector<std::unique_ptr<TestSupport::StrictCopy>> holders;
    std::vector<int> ids;
    Strings expected;
    for (int i = 0; i < kHolders; ++i)
    {
        holders.push_back(Copy("127.0.0.3", "H" + std::to_string(i)));
        expected.push_back("score " + std::to_string(i));
        holders.back()->SetOffer({expected.back(), Payload(200000, static_cast<char>(i))});
        holders.back()->SetReadingTime(kReadingMs);
        holders.back()->StartHandling();
        ids.push_back(holders.back()->ClientId());
    }
    ASSERT_EQ(teacher->RequestFiles(ids), 0);
    ASSERT_TRUE(teacher->HandleUntil(
        [&] { return teacher->Deliveries().size() + teacher->Rejections().size() >= static_cast<size_t>(kHolders); },
        TestSupport::ScaledForBuild(kServerIdleWaitMs)));
    EXPECT_TRUE(teacher->Rejections().empty());
    Strings received;
    for (const TestSupport::StrictDelivery& delivery : teacher->Deliveries())
        for (const TestSupport::StrictStream& stream : delivery.streams)
            received.push_back(stream.name);
    EXPECT_EQ(received, expected);
}

} // namespace

namespace {

int CountMatches(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(ClassroomSlowTest, FileTransferTestMovesTheFileEveryRunAndLeavesNothingBehind)
{
    const ProgramRun run = Run({"-testfiletransfer", ServerText()}, {"QV_FILE_TRANSFER_RUNS=2"});
    const std::string output = run.All();
    EXPECT_EQ(run.exitCode, 0) << output;
    // A short run: one pulls a file from the student, one pushes one to it. Each
    // run gives the teacher two seconds, so a slow build may see fewer files arrive;
    // what does arrive is whole.
    EXPECT_EQ(CountMatches(output, "**** Run "), 2) << output;
    EXPECT_EQ(CountMatches(output, " asked to send file file, size: 10485760"), 1) << output;
    EXPECT_EQ(CountMatches(output, " received file "),
              CountMatches(output, " received file transfer_score size: 10485760"))
        << output;
    // The server may still be relaying when the test program ends: what it relayed
    // goes when the relay is over.
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("Server has received file stream 1 of 1", kReplyWaitMs));
    EXPECT_TRUE(TestSupport::WaitUntil(
        [] {
            return TestSupport::CountEntriesNamed(TestSupport::TemporaryRoot(),
                                                  {"QuorvisRelay", "transfer_score", "pulled_file"}) == 0;
        },
        kServerIdleWaitMs));
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(ClassroomSlowTest, StressClientsLoopUntilTheServerClosesThem)
{
    RunningProgram stress(QUORVIS_BINARY, {"-stress", "3", "300", ServerText()});
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("Adding client id: 3", kRetryWaitMs));
    // Closing the server sends every client its notice, which ends the rounds.
    EXPECT_EQ(m_Server.Stop(), 0);
    const ProgramRun run = stress.Wait();
    const std::string output = run.All();
    EXPECT_EQ(run.exitCode, 0) << output;
    EXPECT_TRUE(Has(output, "Unique ID: TestClient 2")) << output;
    EXPECT_TRUE(Has(output, "SERVER MESSAGE: shutdown requested")) << output;
    EXPECT_TRUE(Has(output, "clients exiting: ")) << output;
}

} // namespace
