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
    int clients;  // entries in the list
    int position; // the entry looked at (0-based)
    int diff;     // now minus its next poll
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
            QVClientInfo* entry = m_Server->GetClients().GetEntries().back();
            entry->m_LastResponse = now - 5;
            // Only the entry looked at is due by its diff; the others were just polled.
            entry->m_NextPoll = i == c.position ? now - c.diff : now;
        }
        m_Server->PollClients(now, 5000 + c.phase);
        EXPECT_EQ(Polled(*peers[c.position], now), c.polled);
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

    m_Server->PollClients(15, 999);
    EXPECT_TRUE(Polled(silent, 15));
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

TEST_F(PollingTest, RemovalAfterTheWalkKeepsTheSlotsOfThatPass)
{
    m_Server->GetSettings().SetTimeout(300);
    RawUdpPeer dead, alive;
    ASSERT_EQ(Join(0, dead), 1);
    ASSERT_EQ(Join(0, alive), 2);
    Client(1)->m_NextPoll = 0;
    Client(1)->m_LastResponse = 0;
    Client(2)->m_NextPoll = 290;
    Client(2)->m_LastResponse = 290;
    // Entry 2 keeps slot 500 in this pass although entry 1 goes: not polled at phase 500.
    m_Server->PollClients(300, 500);
    EXPECT_EQ(Client(1), nullptr);
    EXPECT_FALSE(Polled(alive, 300));
    EXPECT_EQ(Reply(dead), (std::vector<std::string>{QVTag::ClosingNotice}));
    // Alone in the list it has slot 0.
    m_Server->PollClients(300, 1);
    EXPECT_TRUE(Polled(alive, 300));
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
