// Closing every client of a snapshot, against the real server.
#include "Projects/ControlPanel/QVClientOperations.h"

#include "Protocol/QuorvisClient.h"
#include "Protocol/QuorvisManager.h"
#include "TestSupport/QuorvisServerRunner.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each wait for a reply of the server on this machine.
const int kReplySeconds = 5;
// The session reply comes within a few messages.
const int kMaxMessages = 10;

class NoCallback : public QuorvisClientCallback
{};

class CloseAllClientsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Server.Start());
        m_Manager.Connect(Address());
    }

    QVServerAddress Address() const { return QVServerAddress("127.0.0.1", m_Server.Port()); }

    // A copy of the program that joined the server.
    void Join(const std::string& uniqueId)
    {
        m_Clients.push_back(std::make_unique<QuorvisClient>(&m_Callback, Address(), "7.1", uniqueId, 5000));
        ASSERT_FALSE(m_Clients.back()->SendAlive().IsError());
        for (int i = 0; i < kMaxMessages && m_Clients.back()->GetClientId() <= 0; ++i)
            m_Clients.back()->ProcessNextMessage(kReplySeconds);
        ASSERT_GT(m_Clients.back()->GetClientId(), 0);
    }

    QVServerStatus Snapshot()
    {
        m_Manager.Refresh(kReplySeconds);
        QVServerStatus status;
        m_Manager.GetStatus(status);
        EXPECT_EQ(1, status.m_Valid);
        return status;
    }

    TestSupport::QuorvisServerRunner m_Server{QUORVIS_BINARY};
    QuorvisManager m_Manager;
    NoCallback m_Callback;
    std::vector<std::unique_ptr<QuorvisClient>> m_Clients;
};

} // namespace

TEST_F(CloseAllClientsTest, ClosesEveryClientOfTheSnapshotInOneRequest)
{
    for (const char* id : {"first", "second", "third"})
        ASSERT_NO_FATAL_FAILURE(Join(id));
    const QVServerStatus before = Snapshot();
    ASSERT_EQ(3u, before.m_Clients.size());

    EXPECT_EQ(3, CloseAllClients(m_Manager.GetClient(), before));
    EXPECT_TRUE(Snapshot().m_Clients.empty());
}

TEST_F(CloseAllClientsTest, AnEmptySnapshotStillClosesClientsThatJoinedSince)
{
    const QVServerStatus empty = Snapshot();
    ASSERT_TRUE(empty.m_Clients.empty());
    ASSERT_NO_FATAL_FAILURE(Join("late"));
    ASSERT_EQ(1u, Snapshot().m_Clients.size());

    EXPECT_EQ(0, CloseAllClients(m_Manager.GetClient(), empty));
    EXPECT_TRUE(Snapshot().m_Clients.empty());
}

TEST_F(CloseAllClientsTest, WithoutAClientNothingIsSent)
{
    ASSERT_NO_FATAL_FAILURE(Join("kept"));
    const QVServerStatus status = Snapshot();
    EXPECT_EQ(0, CloseAllClients(nullptr, status));
    EXPECT_EQ(1u, Snapshot().m_Clients.size());
}
