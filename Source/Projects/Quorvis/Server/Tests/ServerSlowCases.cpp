// Real seconds: the poll and the time-out of the running program.
#include "Projects/Quorvis/Server/Tests/ProgramTestFixture.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The stored time-out of the server under test, in seconds.
const int kTimeoutSeconds = 3;
// The answering client keeps answering at least this long (well past the time-out).
const int kAnswerForSeconds = 3 * kTimeoutSeconds;
// Six answers fall within one 3 s time-out, and about eighteen within the 9 s of the loop.
const int kAnswerIntervalMs = 500;

// Both clients join alike and differ only in answering afterwards, so the answers alone decide who
// is dropped.
TEST(ServerSlowTest, AnsweringClientStaysAndSilentClientIsDroppedWithAClosingNotice)
{
    QuorvisServerRunner server(QUORVIS_BINARY);
    server.SetValue("Timeout", std::to_string(kTimeoutSeconds));
    ASSERT_TRUE(server.Start()) << server.Stdout() << server.Stderr();

    RawUdpPeer answering, silent;
    Datagram reply;
    ASSERT_TRUE(answering.Send(SessionStartMessage("UID-A"), server.Endpoint()));
    ASSERT_TRUE(answering.ReceiveTag(QVTag::SessionReply, reply, kReplyWaitMs));
    ASSERT_TRUE(silent.Send(SessionStartMessage("UID-S"), server.Endpoint()));
    ASSERT_TRUE(silent.ReceiveTag(QVTag::SessionReply, reply, kReplyWaitMs));
    // Ids follow the order of joining: 1 answers, 2 is silent, and the log checks below rely on
    // it.
    EXPECT_EQ(reply.Args(), (Strings{"2"}));

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kAnswerForSeconds);
    bool answeringClosed = false;
    while (std::chrono::steady_clock::now() < until)
    {
        ASSERT_TRUE(answering.Send({QVTag::PollAnswer, "Marovant", "7.1", "1"}, server.Endpoint()));
        Datagram datagram;
        // A wait of 0 takes only what has already arrived, and the flag stays set once a closing
        // notice was seen in any round.
        while (answering.Receive(datagram, 0))
            answeringClosed = answeringClosed || datagram.Tag() == QVTag::ClosingNotice;
        std::this_thread::sleep_for(std::chrono::milliseconds(kAnswerIntervalMs));
    }
    EXPECT_FALSE(answeringClosed);

    Datagram closing;
    // Nothing has read this socket since the session reply, so a notice sent during the loop is
    // still queued here.
    ASSERT_TRUE(silent.ReceiveTag(QVTag::ClosingNotice, closing, kReplyWaitMs));
    EXPECT_TRUE(closing.Args().empty());
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine(silent.Endpoint().Text() + " : No response, killing client id 2",
                                                    kReplyWaitMs));
    EXPECT_EQ(server.Stop(SIGTERM), 0);
    // Read after the server has stopped, so a drop logged late counts too.
    for (const std::string& line : QuorvisServerRunner::LogLines())
        EXPECT_EQ(line.find("killing client id 1"), std::string::npos) << line;
}

} // namespace
