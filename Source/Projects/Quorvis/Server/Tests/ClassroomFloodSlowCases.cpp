// Floods against the real program: a teacher's file requests naming ids that are
// no client (each declined to it) leave joins, PINGs and status answered and
// SIGTERM still ends the server; clients that join and leave at once from new ports write little to the
// log, and a client that stays among them is still written. Real seconds pass,
// and the floods need the machine to themselves.
#include "Projects/Quorvis/Server/Tests/ProgramTestFixture.h"
#include "TestSupport/Repeating.h"

#include <atomic>
#include <csignal>
#include <gtest/gtest.h>

namespace {

using TestSupport::Repeating;

// The flood: bursts every 10 ms, 2,500 requests a second, each naming as many ids
// as a datagram holds about. A server that works through every id of every
// request falls far behind it.
const int kFloodBurst = 25;
const int kFloodIntervalMs = 10;
const int kAbsentHolders = 560;
const int kFirstAbsentId = 100000;
// PINGs, joins and status requests are asked one after another until the flood
// has sent this many requests (three seconds of it), and at least this often.
// Each is asked up to three times, as a copy does: on a loaded machine the
// kernel may drop a datagram while the server waits for a core.
const int kFloodRequests = 7500;
const int kProbeRounds = 20;
const int kProbeTries = 3;
// The churn: joins and exits, each pair from a new port on one of a few addresses.
const int kChurnPairs = 8000;
const int kChurnAddresses = 8;
// A pair writes about 500 bytes when every line is written; the limits let a
// minute of churn write a few hundred KB.
const size_t kMostChurnLogBytes = 1024 * 1024;
// A client that stays is written once it has stayed a poll interval (10 s); room
// for a loaded machine.
const int kLateLinesWaitMs = 40000;
// The request lines the server writes of one sender in a minute (the flood lasts less).
const int kRequestLinesPerMinute = 20;
// SIGTERM ends the server within this (the benchmark measures how soon).
const int kStopWaitMs = 10000;

int CountLinesWith(const std::string& part)
{
    int count = 0;
    for (const std::string& line : QuorvisServerRunner::LogLines())
        count += Contains(line, part) ? 1 : 0;
    return count;
}

std::string ChurnAddress(int pair)
{
    return "127.0.2." + std::to_string(1 + pair % kChurnAddresses);
}

class ClassroomFloodTest : public QuorvisProgramTest
{
protected:
    // The answer with the tag to the message, asked up to kProbeTries times.
    bool Answered(RawUdpPeer& peer, const Strings& message, const std::string& tag)
    {
        bool answered = false;
        for (int i = 0; i < kProbeTries && !answered; ++i)
            answered = !Ask(peer, message, tag).empty();
        // A status reply's records need not be read.
        peer.Drain();
        return answered;
    }
};

TEST_F(ClassroomFloodTest, AFloodOfFileRequestsLeavesTheServerAnsweringAndSigtermEndsIt)
{
    m_Server.SetValue("Password", kDigest);
    StartServer();
    RawUdpPeer teacher;
    ASSERT_FALSE(Join(teacher, "T").empty());
    ASSERT_EQ(Ask(teacher, {QVTag::TakeTeacherRole, kDigest}, QVTag::TeacherGranted).size(), 1u);
    Strings request = {QVTag::RequestFiles, std::to_string(kAbsentHolders)};
    for (int i = 0; i < kAbsentHolders; ++i)
        request.push_back(std::to_string(kFirstAbsentId + i));
    request.push_back("0");
    const std::string bytes = TestSupport::PackMessage(request);

    // What the teacher hears: the requests its budget lets through are accepted,
    // and each of their holders is declined once; the others are dropped unanswered.
    std::atomic<int> sent{0}, accepted{0}, declined{0};
    Repeating flood(kFloodIntervalMs, [&] {
        for (int i = 0; i < kFloodBurst; ++i)
            sent += teacher.SendBytes(bytes, m_Server.Endpoint()) ? 1 : 0;
        for (Datagram datagram; teacher.Receive(datagram, 0);)
        {
            accepted += datagram.Tag() == QVTag::TransferReply && datagram.Args() == Strings{"1"} ? 1 : 0;
            declined += datagram.Tag() == QVTag::FileRequestRejected ? 1 : 0;
        }
    });
    RawUdpPeer manager;
    for (int round = 0; round < kProbeRounds || sent < kFloodRequests; ++round)
    {
        SCOPED_TRACE(round);
        RawUdpPeer probe, newcomer("127.0.0.5");
        EXPECT_TRUE(Answered(probe, {QVTag::Ping}, QVTag::Ping));
        EXPECT_TRUE(Answered(newcomer, SessionStartMessage("NOID"), QVTag::SessionReply));
        // Gone again, so that the status replies stay small.
        EXPECT_TRUE(newcomer.Send({QVTag::Exit}, m_Server.Endpoint()));
        EXPECT_TRUE(Answered(manager, {QVTag::StatusRequest, QVProtocol::kProtocolVersionText}, QVTag::StatusHeader));
    }

    // The run loop sees its quit flag between two batches of datagrams.
    ASSERT_TRUE(m_Server.Signal(SIGTERM));
    int exitCode = -1;
    EXPECT_TRUE(m_Server.WaitForExit(exitCode, kStopWaitMs));
    EXPECT_EQ(exitCode, 0);
    flood.Stop();
    EXPECT_GT(accepted, 0);
    EXPECT_GT(declined, 0);
    EXPECT_LE(declined, accepted * kAbsentHolders);
    // One line per request at most, and those limited per sender: no line per holder.
    EXPECT_EQ(CountLinesWith("has failed to receive request to send a file"), 0);
    EXPECT_LE(CountLinesWith("wants to receive a file stream from the following client(s)"), kRequestLinesPerMinute);
}

TEST_F(ClassroomFloodTest, AChurnFromNewPortsWritesLittleAndAClientThatStaysIsWrittenLate)
{
    StartServer();
    RawUdpPeer manager;
    ASSERT_EQ(Ask(manager, {QVTag::LogCommentRequest, "before the churn"}, QVTag::Acknowledgement).size(), 1u);
    const size_t before = QuorvisServerRunner::LogText().size();
    for (int pair = 0; pair < kChurnPairs; ++pair)
    {
        RawUdpPeer peer(ChurnAddress(pair));
        ASSERT_FALSE(Join(peer, "NOID").empty()) << pair;
        ASSERT_TRUE(peer.Send({QVTag::Exit}, m_Server.Endpoint()));
    }
    // A copy that stays, from an address the churn used.
    RawUdpPeer stayer(ChurnAddress(0));
    const std::string stayerId = Join(stayer, "NOID");
    ASSERT_FALSE(stayerId.empty());
    EXPECT_EQ(Ask(manager, {QVTag::Ping}, QVTag::Ping).size(), 3u);
    const std::string during = QuorvisServerRunner::LogText();
    EXPECT_LT(during.size() - before, kMostChurnLogBytes);
    EXPECT_TRUE(Contains(during, "before the churn"));

    // Its lines come once it has stayed a poll interval, its names with them.
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine(
        stayer.Endpoint().Text() + " : Adding client id: " + stayerId + " (written late", kLateLinesWaitMs));
    EXPECT_EQ(CountLinesWith(stayer.Endpoint().Text() + " : New client at this address"), 1);

    // The clients that left at once are counted, per address and not per port.
    EXPECT_EQ(m_Server.Stop(SIGTERM), 0);
    int counted = 0;
    for (const std::string& line : QuorvisServerRunner::LogLines())
        counted += Contains(line, "Client that left within a poll interval of its start, not written line by line: ") &&
                   Contains(line, "(most from 127.0.2.") && Contains(line, ", several ports)");
    EXPECT_GE(counted, 1);
}

} // namespace
