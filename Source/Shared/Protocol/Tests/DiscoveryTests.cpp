#include "Protocol/QVMessageTags.h"
#include "Protocol/QuorvisClient.h"
#include "TestSupport/FakeQuorvisServer.h"

#include <gtest/gtest.h>

using TestSupport::FakeQuorvisServer;

namespace {
const char kLoopbackBroadcast[] = "127.255.255.255";
// Polls are counted: two seconds give twenty reads, room for the six answers.
constexpr unsigned kDiscoverySeconds = 2;
} // namespace

TEST(Discovery, KeepsOnlyServersWhoseRangeHoldsOurVersion)
{
    // Bound to any address so that the loopback broadcast reaches it.
    FakeQuorvisServer server("0.0.0.0");
    server.SetExtraPing2Answers(
        {{"4000", "5000"}, {"5001", "6000"}, {"4000", "4999"}, {"5000"}, {"4000", "5000", "x"}});
    std::vector<std::string> found =
        QuorvisClient::DiscoverServers(std::string(kLoopbackBroadcast), server.Port(), kDiscoverySeconds);
    const std::string self = "127.0.0.1(" + std::to_string(server.Port()) + ")";
    // The normal answer, 4000-5000 and 4000-5000 with an extra argument: the same server three times.
    EXPECT_EQ(found, (std::vector<std::string>{self, self, self}));
    EXPECT_EQ(server.CountReceived(QVTag::Ping2), 1u);
    ASSERT_EQ(server.Received().size(), 1u);
    EXPECT_EQ(server.Received()[0].bytes, std::string("PING2\0", 6));
}

TEST(Discovery, ZeroSecondsSendsTheProbeAndReadsNothing)
{
    FakeQuorvisServer server("0.0.0.0");
    std::vector<std::string> found = QuorvisClient::DiscoverServers(Kel::String(L"127.255.255.255"), server.Port(), 0);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(server.WaitForMessage(QVTag::Ping2, nullptr, 2000));
}

TEST(Discovery, SilenceGivesAnEmptyList)
{
    FakeQuorvisServer server("0.0.0.0");
    server.Silence(QVTag::Ping2);
    EXPECT_TRUE(QuorvisClient::DiscoverServers(std::string(kLoopbackBroadcast), server.Port(), 1).empty());
}
