// The poll with the server time and the millisecond clock given by the test.
#include "ServerTestFixture.h"

#include "Protocol/QVMessageTags.h"

#include <algorithm>
#include <map>

using namespace ServerTest;
using TestSupport::RawUdpPeer;

namespace {

class PollingTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        MakeServer();
        ChangeSetting("VERBOSITY", "2");
    }

    int Join(int now, RawUdpPeer& peer)
    {
        Dispatch(now, peer, QVTag::SessionStart, StartArguments("NOID"));
        const std::vector<std::string> reply = Reply(peer);
        return reply.size() == 2 ? std::stoi(reply[1]) : 0;
    }

    static bool Polled(RawUdpPeer& peer, int now)
    {
        TestSupport::Datagram datagram;
        if (!peer.Receive(datagram, kSilenceWaitMs))
            return false;
        EXPECT_EQ(datagram.Strings(), (std::vector<std::string>{QVTag::Poll, std::to_string(now)}));
        return true;
    }
};

TEST_F(PollingTest, ANewEntryIsPolledAtOnceAndScheduledUpToNineSecondsAhead)
{
    RawUdpPeer peer;
    ASSERT_EQ(Join(0, peer), 1);
    m_Server->PollClients(3, 0);
    EXPECT_TRUE(Polled(peer, 3));
    const QVClientInfo* client = Client(1);
    EXPECT_EQ(client->m_LastResponse, 3);
    EXPECT_GE(client->m_NextPoll, 3);
    EXPECT_LE(client->m_NextPoll, 12);
    EXPECT_EQ(client->m_PollCount, -1);
    EXPECT_TRUE(LogHas("poll count -1 for id 1"));
}

// After its first poll a client is filed ten seconds after its next poll's base,
// in a slot of that second: the polls of one second spread over it by the
// millisecond clock's phase. A due second further ahead than the clock can have
// gone back is polled at once.
TEST_F(PollingTest, DueClientsFollowTheirSlotInTheSecond)
{
    const int kFirstPoll = 100;
    const int kPollAfterSeconds = 10;  // from a poll's base to its due second
    const int kPollSpreadSeconds = 10; // the seconds the bases of one pass spread over
    struct Case
    {
        int fromDue; // now minus the due second
        int phase;   // milliseconds modulo 1000
        bool polled;
    };
    const Case cases[] = {
        {0, 0, false}, {0, 1, true}, {-1, 999, false}, {1, 0, true}, {-30, 0, false}, {-31, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("from due " + std::to_string(c.fromDue) + " phase " + std::to_string(c.phase));
        MakeServer();
        RawUdpPeer peer;
        ASSERT_EQ(Join(kFirstPoll, peer), 1);
        m_Server->PollClients(kFirstPoll, 0);
        ASSERT_TRUE(Polled(peer, kFirstPoll));
        const int due = Client(1)->m_NextPoll + kPollAfterSeconds;
        const int now = due + c.fromDue;
        m_Server->PollClients(now, 5000 + static_cast<uint64_t>(c.phase));
        EXPECT_EQ(Polled(peer, now), c.polled);
    }

    // Clients sharing a second: the first is due as it begins, the last once the
    // phase passed (n-1)/n of it. One more first poll in a pass than the seconds
    // their next polls spread over fills one of them at least twice.
    MakeServer();
    const int kClients = kPollSpreadSeconds + 1;
    std::vector<std::unique_ptr<RawUdpPeer>> peers;
    for (int id = 1; id <= kClients; ++id)
    {
        peers.push_back(std::make_unique<RawUdpPeer>());
        ASSERT_EQ(Join(kFirstPoll, *peers.back()), id);
    }
    m_Server->PollClients(kFirstPoll, 0);
    std::map<int, std::vector<int>> bySecond; // next poll base -> indexes of peers, in poll order
    for (int i = 0; i < kClients; ++i)
    {
        peers[static_cast<size_t>(i)]->Drain();
        bySecond[Client(i + 1)->m_NextPoll].push_back(i);
    }
    const auto shared = std::max_element(bySecond.begin(), bySecond.end(), [](const auto& a, const auto& b) {
        return a.second.size() < b.second.size();
    });
    const std::vector<int>& sharing = shared->second;
    ASSERT_GE(sharing.size(), 2u);
    const int due = shared->first + kPollAfterSeconds;
    const int lastSlot = static_cast<int>((sharing.size() - 1) * 1000 / sharing.size());
    RawUdpPeer& first = *peers[static_cast<size_t>(sharing.front())];
    RawUdpPeer& last = *peers[static_cast<size_t>(sharing.back())];
    m_Server->PollClients(due, 1);
    EXPECT_TRUE(Polled(first, due));
    m_Server->PollClients(due, static_cast<uint64_t>(lastSlot));
    EXPECT_FALSE(Polled(last, due));
    m_Server->PollClients(due, static_cast<uint64_t>(lastSlot + 1));
    EXPECT_TRUE(Polled(last, due));
}

TEST_F(PollingTest, EveryClientIsPolledAgainWithinTwentySeconds)
{
    ChangeSetting("TIMEOUT", "300");
    std::vector<std::unique_ptr<RawUdpPeer>> peers(20);
    for (std::unique_ptr<RawUdpPeer>& peer : peers)
    {
        peer = std::make_unique<RawUdpPeer>();
        ASSERT_GT(Join(0, *peer), 0);
    }
    m_Server->PollClients(0, 0);
    for (std::unique_ptr<RawUdpPeer>& peer : peers)
        peer->Drain();
    std::vector<int> polls(peers.size(), 0);
    for (int now = 1; now <= 21; ++now)
        for (int phase : {0, 500, 999})
        {
            m_Server->PollClients(now, static_cast<uint64_t>(phase));
            for (size_t i = 0; i < peers.size(); ++i)
            {
                TestSupport::Datagram datagram;
                while (peers[i]->Receive(datagram, 0))
                    ++polls[i];
            }
        }
    for (size_t i = 0; i < peers.size(); ++i)
    {
        SCOPED_TRACE("client " + std::to_string(i));
        EXPECT_GE(polls[i], 1);
        EXPECT_LE(polls[i], 2);
    }
}

TEST_F(PollingTest, SilentClientIsDroppedAfterTimeoutWithAClosingNotice)
{
    ChangeSetting("TIMEOUT", "300");
    RawUdpPeer silent, answering;
    ASSERT_EQ(Join(0, silent), 1);
    ASSERT_EQ(Join(0, answering), 2);
    m_Server->PollClients(0, 0); // first pass: both polled, their time-out clocks start
    EXPECT_TRUE(Polled(silent, 0));
    EXPECT_TRUE(Polled(answering, 0));

    // The next poll falls 10 to 19 seconds after the first.
    m_Server->PollClients(20, 0);
    EXPECT_TRUE(Polled(silent, 20));
    EXPECT_TRUE(LogHas("poll count -2 for id 1"));
    Dispatch(250, answering, QVTag::PollAnswer, {"Marovant", "7.1", "2"});
    EXPECT_EQ(Client(2)->m_PollCount, 0);
    EXPECT_EQ(Client(2)->m_LastResponse, 250);

    silent.Drain();
    m_Server->PollClients(299, 0);
    silent.Drain();
    ASSERT_NE(Client(1), nullptr);
    m_Server->PollClients(300, 0);
    EXPECT_EQ(Client(1), nullptr);
    EXPECT_NE(Client(2), nullptr);
    EXPECT_EQ(Reply(silent), (std::vector<std::string>{QVTag::ClosingNotice}));
    EXPECT_TRUE(LogHas("No response, killing client id 1"));
}

TEST_F(PollingTest, AChangedTimeoutCountsForClientsAlreadyPolled)
{
    ChangeSetting("TIMEOUT", "300");
    RawUdpPeer silent;
    ASSERT_EQ(Join(0, silent), 1);
    m_Server->PollClients(0, 0);
    m_Server->PollClients(30, 0);
    ASSERT_NE(Client(1), nullptr);
    ChangeSetting("TIMEOUT", "30");
    m_Server->PollClients(31, 0);
    EXPECT_EQ(Client(1), nullptr);
}

TEST_F(PollingTest, PollAnswersFromStrangersGetAClosingNotice)
{
    RawUdpPeer stranger;
    Dispatch(1, stranger, QVTag::PollAnswer);
    EXPECT_EQ(Reply(stranger), (std::vector<std::string>{QVTag::ClosingNotice}));
    EXPECT_TRUE(LogHas("Unknown live client at address"));
    EXPECT_EQ(m_Server->GetClients().GetCount(), 0);
}

} // namespace
