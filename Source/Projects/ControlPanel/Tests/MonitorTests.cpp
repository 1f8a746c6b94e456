// The server monitor on its real timer thread against real sockets, and the server-state
// edges.
#include "Gui/Windows/GuiWindowedApplication.h"
#include "Gui/Windows/MessagePoster.h"
#include "Gui/Windows/PostReceiver.h"
#include "Projects/ControlPanel/QVServerState.h"
#include "Projects/ControlPanel/QuorvisMonitorThread.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisManager.h"
#include "TestSupport/Gui/PumpEvents.h"
#include "TestSupport/HostileServer.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/RawUdpPeer.h"
#include "TestSupport/WaitUntil.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Ticks come this often in the tests, so a few pass in a fraction of a second.
const int kShortPeriodMs = 40;
// Long enough that a second tick seldom asks before a waiting stop ends the first.
const int kSpacedPeriodMs = 300;
// Longer than any test runs: a stop that waited out the period would never end in it.
const int kLongPeriodMs = 60 * 60 * 1000;
// Bounds of the waits: generous for a loaded machine, ended early by the condition.
const int kWaitMs = 10000;
// Long enough for several short periods to pass.
const int kQuietMs = 400;

// Counts the posted messages by id, on the GUI thread.
class RecordingReceiver : public PostReceiver
{
public:
    int OnPostedMessage(int messageId, uint64_t wParam, uint64_t lParam) override
    {
        m_Posted.push_back(std::to_string(messageId) + "/" + std::to_string(wParam) + "/" + std::to_string(lParam));
        return 0;
    }
    std::vector<std::string> m_Posted;
};

// Delivers what was posted, for a while.
void DeliverFor(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
        GuiWindowedApplication::ProcessEvents(TestSupport::kWaitUntilIntervalMs);
}

class MonitorTest : public testing::Test
{
protected:
    void SetUp() override { QuorvisMonitorThread::SetStatusReceiver(&m_Poster, &m_Receiver); }
    void TearDown() override { QuorvisMonitorThread::SetStatusReceiver(nullptr, nullptr); }

    QuorvisMonitorThread* StartMonitor(int periodMs)
    {
        auto* monitor = new QuorvisMonitorThread(&m_Manager, periodMs);
        EXPECT_TRUE(monitor->Start(QuorvisMonitorThread::kThreadName));
        return monitor;
    }
    QVServerStatus Snapshot() const
    {
        QVServerStatus status;
        m_Manager.GetStatus(status);
        return status;
    }

    MessagePoster m_Poster;
    RecordingReceiver m_Receiver;
    QuorvisManager m_Manager;
};

} // namespace

TEST_F(MonitorTest, StopDuringATickWaitsForItAndNothingFollows)
{
    TestSupport::RawUdpPeer silentServer; // takes the status request and never answers
    m_Manager.Connect(QVServerAddress("127.0.0.1", silentServer.Port()));
    QuorvisMonitorThread* monitor = StartMonitor(kSpacedPeriodMs);
    TestSupport::Datagram request;
    ASSERT_TRUE(silentServer.ReceiveTag(QVTag::StatusRequest, request, kWaitMs));

    // The tick now waits for its reply; the stop waits for the tick, which posts. A
    // machine that held this test past the reply's second let the tick end and the
    // next ones ask meanwhile: each tick that asked posts once, and nothing follows the
    // stop.
    QuorvisMonitorThread::StopAndDelete(monitor);
    const int laterTicks = silentServer.Drain();
    DeliverFor(kQuietMs);
    EXPECT_EQ(std::vector<std::string>(1 + laterTicks, "100/0/0"), m_Receiver.m_Posted);
    EXPECT_EQ(0, silentServer.Drain());
    EXPECT_EQ(0, Snapshot().m_Valid);
}

TEST_F(MonitorTest, StopNeverWaitsOutThePeriod)
{
    TestSupport::RawUdpPeer silentServer;
    m_Manager.Connect(QVServerAddress("127.0.0.1", silentServer.Port()));
    QuorvisMonitorThread* monitor = StartMonitor(kLongPeriodMs);
    const auto start = std::chrono::steady_clock::now();
    QuorvisMonitorThread::StopAndDelete(monitor);
    // A stop that waited out the period would take an hour: the bound is far below it,
    // and far above any machine's delay.
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(TestSupport::ScaledForBuild(kWaitMs)));
    QuorvisMonitorThread::StopAndDelete(nullptr);
    DeliverFor(kQuietMs);
    EXPECT_TRUE(m_Receiver.m_Posted.empty());
    EXPECT_EQ(0, silentServer.Drain());
}

TEST_F(MonitorTest, TicksRefreshTheRealServersStatusAndPostOnlyWhileThereIsAReceiver)
{
    TestSupport::QuorvisServerRunner server(QUORVIS_BINARY);
    ASSERT_TRUE(server.Start());
    m_Manager.Connect(QVServerAddress("127.0.0.1", server.Port()));
    QuorvisMonitorThread* monitor = StartMonitor(kShortPeriodMs);
    ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return !m_Receiver.m_Posted.empty(); }));
    EXPECT_EQ(1, Snapshot().m_Valid);
    EXPECT_EQ(SERVER_RUNNING, Snapshot().m_State);

    // Without a receiver (start-up, shut-down) the ticks go on refreshing, silently.
    QuorvisMonitorThread::SetStatusReceiver(nullptr, nullptr);
    DeliverFor(kQuietMs);
    m_Receiver.m_Posted.clear();
    EXPECT_EQ(0, server.Stop());
    EXPECT_TRUE(TestSupport::PumpEventsUntil([&] { return Snapshot().m_Valid == 0; }));
    QuorvisMonitorThread::StopAndDelete(monitor);
    DeliverFor(kQuietMs);
    EXPECT_TRUE(m_Receiver.m_Posted.empty());
}

namespace {

class RecordingState : public QVServerState
{
public:
    std::string m_Heard;

protected:
    void OnServerStateChanged(bool running) override { m_Heard += running ? "true " : "false "; }
};

} // namespace

// A server slow to answer (a busy machine) is read, not called silent: a tick waits the
// one reply time of every request.
TEST_F(MonitorTest, ATickWaitsTheOneReplyTimeOfEveryRequest)
{
    TestSupport::HostileServer slow;
    slow.LateReplies(2000);
    ASSERT_TRUE(m_Manager.Connect(QVServerAddress(slow.AddressText())));
    EXPECT_EQ(QuorvisMonitorThread::kReplyTimeoutSeconds, QVManagement::kReplySeconds);
    QuorvisMonitorThread* monitor = StartMonitor(kSpacedPeriodMs);
    EXPECT_TRUE(TestSupport::PumpEventsUntil([&] { return !m_Receiver.m_Posted.empty(); }, kWaitMs));
    QuorvisMonitorThread::StopAndDelete(monitor);
    EXPECT_EQ(Snapshot().m_Valid, 1) << ToUTF8(m_Manager.GetRefreshResult().GetDetail());
}

TEST(ServerState, OnlyEdgesAndTheFirstReadingAreHeard)
{
    struct Row
    {
        const char* readings; // r: running, s: stopped
        const char* heard;
    };
    const Row kRows[] = {
        {"rrssr", "true false true "},
        {"s", "false "}, // the first reading is heard even though it matches the initial state
        {"r", "true "},
        {"ssss", "false "},
        {"srsr", "false true false true "},
        {"", ""},
    };
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.readings);
        RecordingState state;
        EXPECT_FALSE(state.IsKnown());
        for (const char* c = row.readings; *c; ++c)
        {
            if (*c == 'r')
                state.SetRunning();
            else
                state.SetStopped();
            EXPECT_TRUE(state.IsKnown());
            EXPECT_EQ(*c == 'r', state.IsRunning());
        }
        EXPECT_EQ(row.heard, state.m_Heard);
    }
}
