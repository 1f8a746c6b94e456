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
        {Limiter::UNKNOWN_LIVE_CLIENT, kFirstPort, Limiter::COUNTED},
        // Another port of the same host is another sender: a decoy there hides nothing.
        {Limiter::UNKNOWN_LIVE_CLIENT, kOtherPort, Limiter::WRITE},
        {Limiter::UNKNOWN_LIVE_CLIENT, kOtherPort, Limiter::COUNTED},
        {Limiter::UNKNOWN_LIVE_CLIENT, kOtherHost, Limiter::WRITE},
        {Limiter::CLIENT_ALIVE, kFirstPort, Limiter::WRITE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(limiter.Admit(c.kind, c.sender, 1, kStart + 1), c.verdict);

    unsigned long long beyond = 99;
    EXPECT_TRUE(limiter.TakeCounts(kStart + Limiter::kWindowSeconds, false, beyond).empty());
    const std::vector<Limiter::Count> counts = limiter.TakeCounts(kStart + 1 + Limiter::kWindowSeconds, false, beyond);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].kind, Limiter::UNKNOWN_LIVE_CLIENT);
    EXPECT_EQ(counts[0].lines, 3u);
    EXPECT_EQ(counts[0].senders, 2u);
    EXPECT_TRUE(counts[0].busiest == kFirstPort);
    EXPECT_EQ(beyond, 0u);
    // A new minute: the same line is written again.
    EXPECT_EQ(limiter.Admit(Limiter::UNKNOWN_LIVE_CLIENT, kFirstPort, 1, kStart + 200), Limiter::WRITE);
}

TEST(LogLimiterTest, AFullTableIsToldOnceWithTheBusiestAddressesAndNewcomersAreCounted)
{
    Limiter limiter;
    // One busy host among many that write once.
    for (int i = 0; i < 3; ++i)
        limiter.Admit(Limiter::REFUSED_CLIENT_MESSAGE, KNIPAddr(0x7F000009, 7), 1, kStart);
    for (uint32_t host = 1; host < Limiter::kMaxCountedSenders; ++host)
        ASSERT_EQ(limiter.Admit(Limiter::REFUSED_CLIENT_MESSAGE, KNIPAddr(0x7F010000 + host, 1), 1, kStart),
                  Limiter::WRITE);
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
    EXPECT_EQ(counts[0].lines, 3u);
    EXPECT_EQ(counts[0].senders, 1u);
    EXPECT_EQ(beyond, 2u);
    // The next minute tells a full table again.
    for (uint32_t host = 0; host < Limiter::kMaxCountedSenders; ++host)
        limiter.Admit(Limiter::UNKNOWN_LIVE_CLIENT, KNIPAddr(0x7F030000 + host, 1), 1, kStart + 100);
    EXPECT_EQ(limiter.Admit(Limiter::UNKNOWN_LIVE_CLIENT, KNIPAddr(0x7F040000, 1), 1, kStart + 100),
              Limiter::TABLE_FULL);
}

} // namespace
