// The log's limit on lines that outside senders repeat, with the time given by the test.
#include "Projects/Quorvis/Server/QuorvisLogLimiter.h"

#include <gtest/gtest.h>

namespace {

using Kind = QuorvisLogLimiter::Kind;

const int kStart = 100;
const KNIPAddr kFirstPort(0x7F000002, 4000);
const KNIPAddr kOtherPort(0x7F000002, 4001);
const KNIPAddr kOtherHost(0x7F000003, 4000);

TEST(LogLimiterTest, TheFirstLineOfAKindPerHostIsWrittenAndItsRepeatsCountedForAMinute)
{
    QuorvisLogLimiter limiter;
    struct Case
    {
        Kind kind;
        KNIPAddr sender;
        bool written;
    };
    const Case cases[] = {
        {QuorvisLogLimiter::UNKNOWN_LIVE_CLIENT, kFirstPort, true},
        {QuorvisLogLimiter::UNKNOWN_LIVE_CLIENT, kFirstPort, false},
        {QuorvisLogLimiter::UNKNOWN_LIVE_CLIENT, kOtherPort, false}, // the host counts, not its port
        {QuorvisLogLimiter::UNKNOWN_LIVE_CLIENT, kOtherHost, true},
        {QuorvisLogLimiter::CLIENT_ALIVE, kFirstPort, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(limiter.Admit(c.kind, c.sender, "line", 1, kStart + 1), c.written);

    unsigned uncounted = 99;
    EXPECT_TRUE(limiter.TakeRepeats(kStart + QuorvisLogLimiter::kWindowSeconds - 1, false, uncounted).empty());
    const std::vector<QuorvisLogLimiter::Repeat> repeats =
        limiter.TakeRepeats(kStart + 1 + QuorvisLogLimiter::kWindowSeconds, false, uncounted);
    ASSERT_EQ(repeats.size(), 1u);
    EXPECT_EQ(repeats[0].count, 2u);
    EXPECT_TRUE(repeats[0].sender == kFirstPort);
    EXPECT_EQ(uncounted, 0u);
    // A new minute: the same line is written again.
    EXPECT_TRUE(limiter.Admit(QuorvisLogLimiter::UNKNOWN_LIVE_CLIENT, kFirstPort, "line", 1, kStart + 200));
}

TEST(LogLimiterTest, SendersBeyondTheTableAreCountedTogether)
{
    QuorvisLogLimiter limiter;
    for (uint32_t host = 0; host < QuorvisLogLimiter::kMaxCountedSenders; ++host)
        ASSERT_TRUE(
            limiter.Admit(QuorvisLogLimiter::REFUSED_CLIENT_MESSAGE, KNIPAddr(0x7F010000 + host, 1), "x", 1, kStart));
    EXPECT_FALSE(limiter.Admit(QuorvisLogLimiter::REFUSED_CLIENT_MESSAGE, KNIPAddr(0x7F020000, 1), "x", 1, kStart));
    EXPECT_FALSE(limiter.Admit(QuorvisLogLimiter::REFUSED_CLIENT_MESSAGE, KNIPAddr(0x7F020001, 1), "x", 1, kStart));
    unsigned uncounted = 0;
    EXPECT_TRUE(limiter.TakeRepeats(kStart, true, uncounted).empty());
    EXPECT_EQ(uncounted, 2u);
}

} // namespace
