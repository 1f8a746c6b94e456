// The poll with the server time and the millisecond clock given by the test.
#include "ServerTestFixture.h"

#include "Protocol/QVMessageTags.h"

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
        m_Server->GetSettings().SetVerbosity(2);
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

struct SlotCase
{
    int clients;  // entries due in one second
    int position; // the entry looked at (0-based)
    int diff;     // now minus their next poll
    int phase;    // milliseconds modulo 1000
    bool polled;
};

TEST_F(PollingTest, DueEntriesFollowTheirSlotInTheSecond)
{
    const SlotCase cases[] = {
        {1, 0, 10, 0, false},  {1, 0, 10, 1, true}, {2, 1, 10, 500, false}, {2, 1, 10, 501, true}, {2, 0, 10, 1, true},
        {1, 0, 9, 999, false}, {1, 0, 11, 0, true}, {1, 0, -20, 0, false},  {1, 0, -21, 0, true},
    };
    const int now = 1000;
    for (const SlotCase& c : cases)
    {
        SCOPED_TRACE("clients " + std::to_string(c.clients) + " position " + std::to_string(c.position) + " diff " +
                     std::to_string(c.diff) + " phase " + std::to_string(c.phase));
        m_Server->GetClients().Clear();
        std::vector<std::unique_ptr<RawUdpPeer>> peers;
        for (int i = 0; i < c.clients; ++i)
        {
            peers.push_back(std::make_unique<RawUdpPeer>());
            ASSERT_GT(Join(now - 5, *peers.back()), 0);
        }
        // Their first polls, then the next ones filed by the case.
        m_Server->PollClients(now - 5, 0);
        for (int i = 0; i < c.clients; ++i)
        {
            peers[i]->Drain();
            QVClientInfo* entry = m_Server->GetClients().FindById(m_Server->GetClients().GetNextId() - c.clients + i);
            ASSERT_NE(entry, nullptr);
            m_Server->GetClients().SchedulePoll(entry, now - c.diff, now - c.diff + 10);
        }
        m_Server->PollClients(now, 5000 + c.phase);
        EXPECT_EQ(Polled(*peers[c.position], now), c.polled);
    }
}

TEST_F(PollingTest, EveryClientIsPolledAgainWithinTwentySeconds)
{
    m_Server->GetSettings().SetTimeout(300);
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
    m_Server->GetSettings().SetTimeout(300);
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
    m_Server->GetSettings().SetTimeout(300);
    RawUdpPeer silent;
    ASSERT_EQ(Join(0, silent), 1);
    m_Server->PollClients(0, 0);
    m_Server->PollClients(30, 0);
    ASSERT_NE(Client(1), nullptr);
    m_Server->GetSettings().SetTimeout(30);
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
