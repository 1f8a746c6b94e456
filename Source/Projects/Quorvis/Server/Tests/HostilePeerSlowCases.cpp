// The real program while a peer holds up a transfer: every wait is bounded, the
// server keeps answering throughout, and the time spent waiting costs no client
// its place. Real seconds pass here.
#include "Projects/Quorvis/Server/Tests/ProgramTestFixture.h"
#include "TestSupport/Repeating.h"
#include "TestSupport/WaitUntil.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;
using TestSupport::Repeating;

namespace {

// While a transfer waits on a peer, a PING is still answered: within 5 seconds, far
// below the server's bounds of 30 seconds and more, with room for the sanitizer build
// and a loaded two-core machine.
const int kPromptAnswerMs = 5000;
// The server's bound on one frame (30 s, plus a second per MiB) and room after it.
const int kFrameBoundMs = 30000;
const int kAfterBoundMs = 20000;
// The flood: bursts of up to 200 PINGs every 10 ms (20,000 a second where the server
// keeps up), never more than 200 unanswered. The server always has flood to read, at
// whatever pace this build and the machine's load let it answer (a sanitizer build on a
// busy machine answers some 700 a second), and an awaited answer waits behind at most
// one window of it: an open flood would fill the receive buffer, which drops the answer
// the test awaits, or queue it past the server's own wait for it, which no way of
// reading could save.
const int kFloodBurst = 200;
const int kFloodIntervalMs = 10;
const int kFloodWindow = kFloodBurst;
// The flooder's own buffer holds every answer of a window between two bursts.
const int kFloodAnswerBufferBytes = 4 * 1024 * 1024;
// A client that answers its polls answers this often.
const int kAnswerIntervalMs = 300;

std::string Payload(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) % 251);
    return bytes;
}

// Pings the server from a peer of its own while the test waits for something
// else; remembers the slowest answer and whether one never came.
class Pinger
{
public:
    static constexpr int kIntervalMs = 100;

    explicit Pinger(const TestSupport::UdpEndpoint& server) :
        m_Pings(kIntervalMs, [this, server] {
            const Clock::time_point sent = Clock::now();
            Datagram answer;
            if (!m_Peer.Send({QVTag::Ping}, server) || !m_Peer.ReceiveTag(QVTag::Ping, answer, kPromptAnswerMs))
                m_Missed = true;
            const long long took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
            m_SlowestMs = std::max<long long>(m_SlowestMs, took);
        })
    {
    }
    void Stop() { m_Pings.Stop(); }
    bool Missed() const { return m_Missed; }
    long long SlowestMs() const { return m_SlowestMs; }

private:
    RawUdpPeer m_Peer;
    std::atomic<bool> m_Missed{false};
    std::atomic<long long> m_SlowestMs{0};
    Repeating m_Pings; // last: it stops before the members it uses go
};

// PINGs from an address of its own at the server, as described at kFloodBurst, for as
// long as it lives; counts the answers.
class PingFlood
{
public:
    PingFlood(const std::string& ip, const TestSupport::UdpEndpoint& server) :
        m_Peer(ip),
        m_Ping(TestSupport::PackMessage({QVTag::Ping})),
        m_RoomForAnswers(MakeRoomForAnswers(m_Peer)),
        m_Bursts(kFloodIntervalMs, [this, server] {
            m_Answered += m_Peer.Drain();
            const long long room = kFloodWindow - (m_Sent - m_Answered);
            for (long long i = 0; i < std::min<long long>(kFloodBurst, room); ++i)
                m_Sent += m_Peer.SendBytes(m_Ping, server) ? 1 : 0;
        })
    {
    }
    void Stop() { m_Bursts.Stop(); }
    long long Answered() const { return m_Answered; }

private:
    // Root may pass the system's limit; others get what it allows.
    static bool MakeRoomForAnswers(RawUdpPeer& peer)
    {
        const int bytes = kFloodAnswerBufferBytes;
        return ::setsockopt(peer.Descriptor(), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof(bytes)) == 0 ||
               ::setsockopt(peer.Descriptor(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes)) == 0;
    }

    RawUdpPeer m_Peer;
    const std::string m_Ping;
    const bool m_RoomForAnswers;
    long long m_Sent = 0;
    std::atomic<long long> m_Answered{0};
    Repeating m_Bursts; // last: it stops before the members it uses go
};

class HostilePeerSlowTest : public QuorvisProgramTest
{
protected:
    void StartClassroom()
    {
        m_Server.SetValue("Password", kDigest);
        StartServer();
        ASSERT_FALSE(Join(m_Teacher, "T").empty());
        ASSERT_EQ(Ask(m_Teacher, {QVTag::TakeTeacherRole, kDigest}, QVTag::TeacherGranted).size(), 1u);
        m_StudentId = Join(m_Student, "S");
        ASSERT_FALSE(m_StudentId.empty());
    }

    // The teacher's send-files request for one file to the student, accepted.
    void AskToSendOneFile()
    {
        ASSERT_EQ(Ask(m_Teacher, {QVTag::SendFiles, "1", m_StudentId, "0", "1", "score", "0"}, QVTag::TransferReply),
                  (Strings{QVTag::TransferReply, "1"}));
    }

    // The student's "ready" to the offer it got, and the file it then takes.
    std::string TakeOfferedFile()
    {
        EXPECT_TRUE(m_Student.Send({QVTag::StreamsReady, "1"}, m_Server.Endpoint()));
        std::unique_ptr<RawTcpStream> download = RawTcpStream::Connect("127.0.0.1", m_Server.Port());
        std::string received;
        EXPECT_TRUE(download && download->ReceiveFrame(received, kReplyWaitMs));
        return received;
    }

    // The tags of what reaches the peer before the answer to a PING it sends now: the
    // server answers in order, so whatever it sent the peer earlier is among them.
    std::vector<std::string> TagsBeforeAPingAnswer(RawUdpPeer& peer)
    {
        std::vector<std::string> tags;
        EXPECT_TRUE(peer.Send({QVTag::Ping}, m_Server.Endpoint()));
        for (Datagram datagram; peer.Receive(datagram, kReplyWaitMs);)
        {
            if (datagram.Tag() == QVTag::Ping)
                return tags;
            tags.push_back(datagram.Tag());
        }
        ADD_FAILURE() << "the PING was not answered";
        return tags;
    }

    RawUdpPeer m_Teacher;
    RawUdpPeer m_Student;
    std::string m_StudentId;
};

TEST_F(HostilePeerSlowTest, AStudentThatNeverReadsIsCutOffWhileTheServerKeepsAnswering)
{
    StartClassroom();
    AskToSendOneFile();
    std::unique_ptr<RawTcpStream> upload = RawTcpStream::Connect("127.0.0.1", m_Server.Port());
    ASSERT_TRUE(upload);
    // More than two loopback sockets buffer between them.
    ASSERT_TRUE(upload->SendFrame(Payload(8 * 1024 * 1024)));
    Datagram offer;
    ASSERT_TRUE(m_Student.ReceiveTag(QVTag::StreamsComing, offer, kReplyWaitMs));
    ASSERT_TRUE(m_Student.Send({QVTag::StreamsReady, "1"}, m_Server.Endpoint()));
    std::unique_ptr<RawTcpStream> download = RawTcpStream::Connect("127.0.0.1", m_Server.Port());
    ASSERT_TRUE(download);

    Pinger pinger(m_Server.Endpoint());
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("Stopped sending file streams", kFrameBoundMs + kAfterBoundMs));
    pinger.Stop();
    EXPECT_FALSE(pinger.Missed()) << "slowest answer " << pinger.SlowestMs() << " ms";
    EXPECT_TRUE(download->WaitForClose(kReplyWaitMs));
}

TEST_F(HostilePeerSlowTest, ATricklingTeacherLosesTheStreamAtTheFramesBound)
{
    StartClassroom();
    AskToSendOneFile();
    std::unique_ptr<RawTcpStream> upload = RawTcpStream::Connect("127.0.0.1", m_Server.Port());
    ASSERT_TRUE(upload);
    // A frame announced whole, then a byte every second: each read comes in time.
    const std::string frame = TestSupport::PackFrame(Payload(1000));
    Pinger pinger(m_Server.Endpoint());
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(kFrameBoundMs + kAfterBoundMs);
    bool failed = false;
    for (size_t sent = 0; sent < frame.size() && !failed && Clock::now() < until; ++sent)
    {
        if (!upload->SendAll(frame.substr(sent, 1)))
            break;
        failed = QuorvisServerRunner::WaitForLogLine("Server has failed to receive file stream 1 of 1", 1000);
    }
    EXPECT_TRUE(failed ||
                QuorvisServerRunner::WaitForLogLine("Server has failed to receive file stream 1 of 1", kReplyWaitMs));
    EXPECT_TRUE(upload->WaitForClose(kReplyWaitMs));
    pinger.Stop();
    EXPECT_FALSE(pinger.Missed()) << "slowest answer " << pinger.SlowestMs() << " ms";
    // The failed stream is offered to nobody: an offer would have come before the
    // answer to the student's later PING.
    const std::vector<std::string> tags = TagsBeforeAPingAnswer(m_Student);
    EXPECT_EQ(std::count(tags.begin(), tags.end(), QVTag::StreamsComing), 0);
}

TEST_F(HostilePeerSlowTest, TheRelayPassesWhileAClientFloodsTheServer)
{
    StartClassroom();
    // A flood from a client address, for as long as the relay runs.
    PingFlood flood("127.0.0.1", m_Server.Endpoint());
    const std::string payload = Payload(2 * 1024 * 1024);
    AskToSendOneFile();
    std::unique_ptr<RawTcpStream> upload = RawTcpStream::Connect("127.0.0.1", m_Server.Port());
    ASSERT_TRUE(upload);
    ASSERT_TRUE(upload->SendFrame(payload));
    Datagram offer;
    ASSERT_TRUE(m_Student.ReceiveTag(QVTag::StreamsComing, offer, kReplyWaitMs));
    const std::string received = TakeOfferedFile();
    flood.Stop();
    EXPECT_EQ(TestSupport::Md5Digest(received), TestSupport::Md5Digest(payload));
    EXPECT_FALSE(Contains(QuorvisServerRunner::LogText(), "failed to accept request to receive"));
}

// The flood comes from an address of its own while the relay waits for the
// student's answer: the answer is not lost, and a newcomer is served meanwhile.
TEST_F(HostilePeerSlowTest, UnderAPingFloodTheAwaitedAnswerIsTakenAndOthersAreServed)
{
    StartClassroom();
    PingFlood flood("127.0.0.9", m_Server.Endpoint());
    RawUdpPeer newcomer("127.0.0.4");
    const std::string payload = Payload(2 * 1024 * 1024);
    AskToSendOneFile();
    std::unique_ptr<RawTcpStream> upload = RawTcpStream::Connect("127.0.0.1", m_Server.Port());
    ASSERT_TRUE(upload && upload->SendFrame(payload));
    Datagram offer;
    ASSERT_TRUE(m_Student.ReceiveTag(QVTag::StreamsComing, offer, kReplyWaitMs));

    // The student takes its time: the server admits a newcomer and answers two windows
    // of the flood before the answer comes, which then waits behind a third. Well within
    // the first offer's 5 s at the 300 answers a second of a sanitizer build on a busy
    // machine.
    const long long answeredAtOffer = flood.Answered();
    EXPECT_FALSE(Join(newcomer, "N").empty());
    EXPECT_TRUE(
        TestSupport::WaitUntil([&] { return flood.Answered() >= answeredAtOffer + 2 * kFloodWindow; }, kReplyWaitMs));
    EXPECT_FALSE(Contains(QuorvisServerRunner::LogText(), "failed to accept request to receive"));
    const std::string received = TakeOfferedFile();
    flood.Stop();
    EXPECT_EQ(TestSupport::Md5Digest(received), TestSupport::Md5Digest(payload));
    EXPECT_FALSE(Contains(QuorvisServerRunner::LogText(), "failed to accept request to receive"));
}

TEST_F(HostilePeerSlowTest, TimeSpentWaitingDropsNoClientThatAnswersItsPolls)
{
    // Shorter than the relay's two unanswered offers of five seconds each.
    m_Server.SetValue("Timeout", "3");
    StartClassroom();
    RawUdpPeer steady;
    const std::string steadyId = Join(steady, "STEADY");
    ASSERT_FALSE(steadyId.empty());
    // Its first poll shows that the poll has started every client's clock.
    Datagram poll;
    ASSERT_TRUE(steady.ReceiveTag(QVTag::Poll, poll, kReplyWaitMs));
    Repeating answers(kAnswerIntervalMs, [&] {
        steady.Send({QVTag::PollAnswer, "Marovant", "7.1", steadyId}, m_Server.Endpoint());
    });
    // The student stays a client (a transfer whose client left ends at once), but
    // never answers the offer: the server waits twice, five seconds each.
    Repeating studentAnswers(kAnswerIntervalMs, [&] {
        m_Student.Send({QVTag::PollAnswer, "Marovant", "7.1", m_StudentId}, m_Server.Endpoint());
    });
    AskToSendOneFile();
    std::unique_ptr<RawTcpStream> upload = RawTcpStream::Connect("127.0.0.1", m_Server.Port());
    ASSERT_TRUE(upload);
    ASSERT_TRUE(upload->SendFrame("data"));
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("Client has failed to accept request to receive file stream(s)",
                                                    2 * kReplyWaitMs + kReplyWaitMs));
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("Trying again...", kReplyWaitMs));
    // The second offer's wait ends with the same line without "Trying again...".
    const std::string gaveUp = "Client has failed to accept request to receive file stream(s)";
    EXPECT_TRUE(TestSupport::WaitUntil(
        [&] {
            for (const std::string& line : QuorvisServerRunner::LogLines())
                if (line.size() >= gaveUp.size() &&
                    line.compare(line.size() - gaveUp.size(), gaveUp.size(), gaveUp) == 0)
                    return true;
            return false;
        },
        2 * kReplyWaitMs));
    // A closing notice for the steady client would have come before the answer to its
    // PING, and its log line before the lines of that step.
    const std::vector<std::string> tags = TagsBeforeAPingAnswer(steady);
    answers.Stop();
    studentAnswers.Stop();
    EXPECT_EQ(std::count(tags.begin(), tags.end(), QVTag::ClosingNotice), 0);
    EXPECT_FALSE(Contains(QuorvisServerRunner::LogText(), "killing client id " + steadyId));
}

TEST_F(HostilePeerSlowTest, SigtermDuringAWaitEndsTheServerAtOnce)
{
    StartClassroom();
    // The teacher never connects: the server waits for it, up to 30 seconds.
    AskToSendOneFile();
    // The upload waits for the teacher's connection from the step that logs it accepted.
    ASSERT_TRUE(QuorvisServerRunner::WaitForLogLine("wants to send a file stream to the following client ID(s): " +
                                                        m_StudentId + ". The server has accepted this request",
                                                    kReplyWaitMs));
    ASSERT_TRUE(m_Server.Signal(SIGTERM));
    int exitCode = -1;
    EXPECT_TRUE(m_Server.WaitForExit(exitCode, kReplyWaitMs));
    EXPECT_EQ(exitCode, 0);
    Datagram closing;
    EXPECT_TRUE(m_Student.ReceiveTag(QVTag::ClosingNotice, closing, kReplyWaitMs));
}

TEST_F(HostilePeerSlowTest, TheLogIsMovedAsideOnceItReachesItsCap)
{
    StartServer();
    RawUdpPeer manager;
    // Manager comments of nearly a datagram each, one at a time (a burst would
    // overflow the socket's buffer), until the file has been moved twice.
    const std::string comment(4000, 'c');
    const std::string newer = QuorvisServerRunner::LogPath() + ".1";
    const std::string older = QuorvisServerRunner::LogPath() + ".2";
    const long long kCap = 32ll * 1024 * 1024;
    const int kMostComments = 25000; // about 100 MB of comments, more than two caps
    int comments = 0;
    for (; comments < kMostComments && ::access(older.c_str(), F_OK) != 0; ++comments)
        ASSERT_FALSE(Ask(manager, {QVTag::LogCommentRequest, comment}, QVTag::Acknowledgement).empty());
    ASSERT_LT(comments, kMostComments);
    EXPECT_EQ(Ask(manager, {QVTag::Ping}, QVTag::Ping).size(), 3u);
    const std::vector<std::string> lines = QuorvisServerRunner::LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Marovant Quorvis 7.1.0 build 54");
    EXPECT_LE(static_cast<long long>(QuorvisServerRunner::LogText().size()), kCap);
    // Both moved files are kept, each begun with the header and filled near the cap.
    for (const std::string& path : {newer, older})
    {
        SCOPED_TRACE(path);
        std::ifstream moved(path, std::ios::binary | std::ios::ate);
        EXPECT_GT(static_cast<long long>(moved.tellg()), kCap - 1024 * 1024);
        EXPECT_LE(static_cast<long long>(moved.tellg()), kCap);
        std::ifstream text(path);
        std::string first;
        std::getline(text, first);
        EXPECT_EQ(first, "Marovant Quorvis 7.1.0 build 54");
    }
}

} // namespace
