// The log's limit on lines that outside senders repeat, with the time given by the test.
#include "Projects/Quorvis/Server/QuorvisLogLimiter.h"

#include <gtest/gtest.h>

namespace {

using Limiter = QuorvisLogLimiter;

const int kStart = 100;
const KNIPAddr kFirstPort(0x7F000002, 4000);
const KNIPAddr kOtherPort(0x7F000002, 4001);
const KNIPAddr kOtherHost(0x7F000003, 4000);

TEST(LogLimiterTest, TheFirstLineOfAKindPerSenderIsWrittenAndItsRepeatsCountedForAMinute)
{
    Limiter limiter;
    struct Case
    {
        Limiter::Kind kind;
        KNIPAddr sender;
        Limiter::Verdict verdict;
    };
    const Case cases[] = {
        {Limiter::UNKNOWN_LIVE_CLIENT, kFirstPort, Limiter::WRITE},
        {Limiter::UNKNOWN_LIVE_CLIENT, kFirstPort, Limiter::COUNTED},
        // Another port of the same host is the same sender: a new port for every
        // datagram writes nothing more.
        {Limiter::UNKNOWN_LIVE_CLIENT, kOtherPort, Limiter::COUNTED},
        {Limiter::UNKNOWN_LIVE_CLIENT, kOtherHost, Limiter::WRITE},
        {Limiter::UNKNOWN_LIVE_CLIENT, kOtherHost, Limiter::COUNTED},
        {Limiter::REFUSED_CLIENT_MESSAGE, kFirstPort, Limiter::WRITE},
        // Never written one by one.
        {Limiter::SHORT_LIVED_CLIENT, kOtherHost, Limiter::COUNTED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(limiter.Admit(c.kind, c.sender, 1, kStart + 1), c.verdict);

    unsigned long long beyond = 99;
    EXPECT_TRUE(limiter.TakeCounts(kStart + Limiter::kWindowSeconds, false, beyond).empty());
    const std::vector<Limiter::Count> counts = limiter.TakeCounts(kStart + 1 + Limiter::kWindowSeconds, false, beyond);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].kind, Limiter::UNKNOWN_LIVE_CLIENT);
    EXPECT_EQ(counts[0].lines, 3u);
    EXPECT_EQ(counts[0].senders, 2u);
    // The busiest sender wrote from two ports: named by its address alone.
    EXPECT_TRUE(counts[0].busiest == KNIPAddr(kFirstPort.GetAddress(), 0));
    EXPECT_EQ(counts[1].kind, Limiter::SHORT_LIVED_CLIENT);
    EXPECT_TRUE(counts[1].busiest == kOtherHost);
    EXPECT_EQ(beyond, 0u);
    // A new minute: the same line is written again.
    EXPECT_EQ(limiter.Admit(Limiter::UNKNOWN_LIVE_CLIENT, kFirstPort, 1, kStart + 200), Limiter::WRITE);
}

// Ordinary traffic has a budget per sender, and every kind one over all senders:
// a crowd of addresses writes no more than the kind's budget in a minute.
TEST(LogLimiterTest, AKindWritesItsBudgetPerSenderAndOverAllSendersInAMinute)
{
    Limiter limiter;
    const Limiter::Kind kind = Limiter::SESSION_START;
    const unsigned perSender = Limiter::BudgetPerSender(kind);
    const unsigned overall = Limiter::BudgetOverall(kind);
    ASSERT_GT(perSender, 1u);
    ASSERT_GT(overall, perSender);
    for (unsigned i = 0; i < perSender; ++i)
        ASSERT_EQ(limiter.Admit(kind, KNIPAddr(0x7F000002, static_cast<uint16_t>(1000 + i)), 1, kStart),
                  Limiter::WRITE);
    EXPECT_EQ(limiter.Admit(kind, KNIPAddr(0x7F000002, 999), 1, kStart), Limiter::COUNTED);
    // Other senders, one start each, until the kind's budget is spent.
    unsigned written = perSender;
    for (uint32_t host = 0; written < overall; ++host, ++written)
        ASSERT_EQ(limiter.Admit(kind, KNIPAddr(0x7F010000 + host, 1), 1, kStart), Limiter::WRITE);
    EXPECT_EQ(limiter.Admit(kind, KNIPAddr(0x7F020000, 1), 1, kStart), Limiter::COUNTED);
    // Another kind still has its own.
    EXPECT_EQ(limiter.Admit(Limiter::FILE_REQUEST, KNIPAddr(0x7F020000, 1), 1, kStart), Limiter::WRITE);

    unsigned long long beyond = 0;
    const std::vector<Limiter::Count> counts = limiter.TakeCounts(kStart, true, beyond);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].lines, 2u);
    EXPECT_EQ(counts[0].senders, 2u);
    EXPECT_EQ(limiter.Admit(kind, KNIPAddr(0x7F020000, 1), 1, kStart + 1), Limiter::WRITE);
}

TEST(LogLimiterTest, AFullTableIsToldOnceWithTheBusiestAddressesAndNewcomersAreCounted)
{
    Limiter limiter;
    // One busy host among many that write once.
    for (int i = 0; i < 3; ++i)
        limiter.Admit(Limiter::REFUSED_CLIENT_MESSAGE, KNIPAddr(0x7F000009, 7), 1, kStart);
    // Written while the kind's budget over all senders lasts, then counted.
    for (uint32_t host = 1; host < Limiter::kMaxCountedSenders; ++host)
        ASSERT_EQ(limiter.Admit(Limiter::REFUSED_CLIENT_MESSAGE, KNIPAddr(0x7F010000 + host, 1), 1, kStart),
                  host < Limiter::BudgetOverall(Limiter::REFUSED_CLIENT_MESSAGE) ? Limiter::WRITE : Limiter::COUNTED);
    const unsigned long long countedHosts =
        Limiter::kMaxCountedSenders - Limiter::BudgetOverall(Limiter::REFUSED_CLIENT_MESSAGE);
    EXPECT_EQ(limiter.Admit(Limiter::REFUSED_CLIENT_MESSAGE, KNIPAddr(0x7F020000, 1), 1, kStart), Limiter::TABLE_FULL);
    EXPECT_EQ(limiter.Admit(Limiter::REFUSED_CLIENT_MESSAGE, KNIPAddr(0x7F020001, 1), 1, kStart), Limiter::COUNTED);
    // A sender already in the table is still counted as itself.
    EXPECT_EQ(limiter.Admit(Limiter::REFUSED_CLIENT_MESSAGE, KNIPAddr(0x7F000009, 7), 1, kStart), Limiter::COUNTED);

    const auto busiest = limiter.GetBusiestAddresses();
    ASSERT_EQ(busiest.size(), Limiter::kBusiestNamed);
    EXPECT_EQ(busiest[0], std::make_pair(uint32_t{0x7F000009}, uint64_t{4}));

    unsigned long long beyond = 0;
    const std::vector<Limiter::Count> counts = limiter.TakeCounts(kStart, true, beyond);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].lines, 3u + countedHosts);
    EXPECT_EQ(counts[0].senders, 1u + countedHosts);
    EXPECT_EQ(beyond, 2u);
    // The next minute tells a full table again.
    for (uint32_t host = 0; host < Limiter::kMaxCountedSenders; ++host)
        limiter.Admit(Limiter::UNKNOWN_LIVE_CLIENT, KNIPAddr(0x7F030000 + host, 1), 1, kStart + 100);
    EXPECT_EQ(limiter.Admit(Limiter::UNKNOWN_LIVE_CLIENT, KNIPAddr(0x7F040000, 1), 1, kStart + 100),
              Limiter::TABLE_FULL);
}

} // namespace
