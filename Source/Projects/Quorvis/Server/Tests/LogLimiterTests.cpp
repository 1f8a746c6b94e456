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
        EXPECT_EQ(limiter.Admit(c.kind, c.sender, Limiter::STRANGER, 1, kStart + 1), c.verdict);

    EXPECT_TRUE(limiter.TakeCounts(kStart + Limiter::kWindowSeconds, false).counts.empty());
    const Limiter::Minute minute = limiter.TakeCounts(kStart + 1 + Limiter::kWindowSeconds, false);
    const std::vector<Limiter::Count>& counts = minute.counts;
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].kind, Limiter::UNKNOWN_LIVE_CLIENT);
    EXPECT_EQ(counts[0].lines, 3u);
    EXPECT_EQ(counts[0].senders, 2u);
    // The busiest sender wrote from two ports: named by its address alone.
    EXPECT_TRUE(counts[0].busiest == KNIPAddr(kFirstPort.GetAddress(), 0));
    EXPECT_EQ(counts[1].kind, Limiter::SHORT_LIVED_CLIENT);
    EXPECT_TRUE(counts[1].busiest == kOtherHost);
    EXPECT_EQ(minute.strangersBeyond, 0u);
    // A new minute: the same line is written again.
    EXPECT_EQ(limiter.Admit(Limiter::UNKNOWN_LIVE_CLIENT, kFirstPort, Limiter::STRANGER, 1, kStart + 200),
              Limiter::WRITE);
}

// Ordinary traffic has a budget per sender, and every kind one over all strangers:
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
        ASSERT_EQ(
            limiter.Admit(kind, KNIPAddr(0x7F000002, static_cast<uint16_t>(1000 + i)), Limiter::STRANGER, 1, kStart),
            Limiter::WRITE);
    EXPECT_EQ(limiter.Admit(kind, KNIPAddr(0x7F000002, 999), Limiter::STRANGER, 1, kStart), Limiter::COUNTED);
    // Other senders, one start each, until the kind's budget is spent.
    unsigned written = perSender;
    for (uint32_t host = 0; written < overall; ++host, ++written)
        ASSERT_EQ(limiter.Admit(kind, KNIPAddr(0x7F010000 + host, 1), Limiter::STRANGER, 1, kStart), Limiter::WRITE);
    EXPECT_EQ(limiter.Admit(kind, KNIPAddr(0x7F020000, 1), Limiter::STRANGER, 1, kStart), Limiter::COUNTED);
    // Another kind still has its own.
    EXPECT_EQ(limiter.Admit(Limiter::FILE_REQUEST, KNIPAddr(0x7F020000, 1), Limiter::STRANGER, 1, kStart),
              Limiter::WRITE);

    const std::vector<Limiter::Count> counts = limiter.TakeCounts(kStart, true).counts;
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].lines, 2u);
    EXPECT_EQ(counts[0].senders, 2u);
    EXPECT_EQ(limiter.Admit(kind, KNIPAddr(0x7F020000, 1), Limiter::STRANGER, 1, kStart + 1), Limiter::WRITE);
}

TEST(LogLimiterTest, AFullTableIsToldOnceWithTheBusiestAddressesAndNewcomersAreCounted)
{
    Limiter limiter;
    // One busy host among many that write once.
    for (int i = 0; i < 3; ++i)
        limiter.Admit(Limiter::REFUSED_CLIENT_MESSAGE, KNIPAddr(0x7F000009, 7), Limiter::STRANGER, 1, kStart);
    // Written while the kind's budget over all senders lasts, then counted.
    for (uint32_t host = 1; host < Limiter::kMaxCountedSenders; ++host)
        ASSERT_EQ(limiter.Admit(Limiter::REFUSED_CLIENT_MESSAGE, KNIPAddr(0x7F010000 + host, 1), Limiter::STRANGER, 1,
                                kStart),
                  host < Limiter::BudgetOverall(Limiter::REFUSED_CLIENT_MESSAGE) ? Limiter::WRITE : Limiter::COUNTED);
    const unsigned long long countedHosts =
        Limiter::kMaxCountedSenders - Limiter::BudgetOverall(Limiter::REFUSED_CLIENT_MESSAGE);
    EXPECT_EQ(limiter.Admit(Limiter::REFUSED_CLIENT_MESSAGE, KNIPAddr(0x7F020000, 1), Limiter::STRANGER, 1, kStart),
              Limiter::TABLE_FULL);
    EXPECT_EQ(limiter.Admit(Limiter::REFUSED_CLIENT_MESSAGE, KNIPAddr(0x7F020001, 1), Limiter::STRANGER, 1, kStart),
              Limiter::COUNTED);
    // A sender already in the table is still counted as itself.
    EXPECT_EQ(limiter.Admit(Limiter::REFUSED_CLIENT_MESSAGE, KNIPAddr(0x7F000009, 7), Limiter::STRANGER, 1, kStart),
              Limiter::COUNTED);

    const auto busiest = limiter.GetBusiestAddresses(Limiter::STRANGER);
    ASSERT_EQ(busiest.size(), Limiter::kBusiestNamed);
    EXPECT_EQ(busiest[0], std::make_pair(uint32_t{0x7F000009}, uint64_t{4}));

    const Limiter::Minute minute = limiter.TakeCounts(kStart, true);
    ASSERT_EQ(minute.counts.size(), 1u);
    EXPECT_EQ(minute.counts[0].lines, 3u + countedHosts);
    EXPECT_EQ(minute.counts[0].senders, 1u + countedHosts);
    EXPECT_EQ(minute.strangersBeyond, 2u);
    // The next minute tells a full table again.
    for (uint32_t host = 0; host < Limiter::kMaxCountedSenders; ++host)
        limiter.Admit(Limiter::UNKNOWN_LIVE_CLIENT, KNIPAddr(0x7F030000 + host, 1), Limiter::STRANGER, 1, kStart + 100);
    EXPECT_EQ(limiter.Admit(Limiter::UNKNOWN_LIVE_CLIENT, KNIPAddr(0x7F040000, 1), Limiter::STRANGER, 1, kStart + 100),
              Limiter::TABLE_FULL);
}

// A client's lines have a table and budgets of their own: strangers that fill
// theirs, or spend a kind's budget over all strangers, neither push a client's
// line out nor spend what it may write. Beyond its own budget (or all clients')
// a client's lines are counted with its own address; a client that left within a
// poll interval of a crowd's start is still counted with the crowd.
TEST(LogLimiterTest, NoStrangerPushesAClientsLineOutAndAClientIsCountedByItsAddress)
{
    Limiter limiter;
    for (uint32_t host = 0; host <= Limiter::kMaxCountedSenders; ++host)
        limiter.Admit(Limiter::RECEIPT_CONFIRMED, KNIPAddr(0x7F100000 + host, 1), Limiter::STRANGER, 1, kStart);
    ASSERT_EQ(limiter.Admit(Limiter::RECEIPT_CONFIRMED, KNIPAddr(0x7F200000, 1), Limiter::STRANGER, 1, kStart),
              Limiter::COUNTED);
    const KNIPAddr teacher(0x7F000007, 4000), student(0x7F000008, 4000);
    struct Case
    {
        Limiter::Kind kind;
        KNIPAddr sender;
        unsigned written;
    };
    // In the order of the kinds, as the counts come.
    const Case cases[] = {
        {Limiter::TRANSFER_REFUSED, student, 1},
        {Limiter::RECEIPT_CONFIRMED, student, Limiter::BudgetPerSender(Limiter::RECEIPT_CONFIRMED)},
        {Limiter::FILE_REQUEST, teacher, Limiter::BudgetPerSender(Limiter::FILE_REQUEST)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Limiter::Describe(c.kind));
        for (unsigned i = 0; i < c.written; ++i)
            ASSERT_EQ(limiter.Admit(c.kind, c.sender, Limiter::CLIENT, 1, kStart), Limiter::WRITE) << i;
        EXPECT_EQ(limiter.Admit(c.kind, c.sender, Limiter::CLIENT, 1, kStart), Limiter::COUNTED);
    }
    EXPECT_EQ(limiter.Admit(Limiter::SHORT_LIVED_CLIENT, student, Limiter::CLIENT, 1, kStart), Limiter::COUNTED);

    const Limiter::Minute minute = limiter.TakeCounts(kStart, true);
    ASSERT_EQ(minute.counts.size(), 4u);
    EXPECT_EQ(minute.counts[0].from, Limiter::STRANGER);
    EXPECT_EQ(minute.counts[0].kind, Limiter::RECEIPT_CONFIRMED);
    for (size_t i = 1; i < minute.counts.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Limiter::Count& count = minute.counts[i];
        EXPECT_EQ(count.from, Limiter::CLIENT);
        EXPECT_EQ(count.kind, cases[i - 1].kind);
        EXPECT_EQ(count.lines, 1u);
        EXPECT_TRUE(count.busiest == cases[i - 1].sender);
    }
    // The two strangers past their table, and the client counted with the crowd.
    EXPECT_EQ(minute.strangersBeyond, 3u);
    EXPECT_EQ(minute.clientsBeyond, 0u);

    // Clients on more addresses than a kind writes in a minute: the next one's line
    // is counted with its own address.
    const unsigned overall = Limiter::BudgetOverall(Limiter::TRANSFER_REFUSED);
    for (uint32_t host = 0; host < overall; ++host)
        ASSERT_EQ(
            limiter.Admit(Limiter::TRANSFER_REFUSED, KNIPAddr(0x7F300000 + host, 1), Limiter::CLIENT, 1, kStart + 100),
            Limiter::WRITE);
    EXPECT_EQ(limiter.Admit(Limiter::TRANSFER_REFUSED, student, Limiter::CLIENT, 1, kStart + 100), Limiter::COUNTED);
    const std::vector<Limiter::Count> crowd = limiter.TakeCounts(kStart + 100, true).counts;
    ASSERT_EQ(crowd.size(), 1u);
    EXPECT_EQ(crowd[0].from, Limiter::CLIENT);
    EXPECT_TRUE(crowd[0].busiest == student);
}

// A sender's accepted sends are written while their lines keep to its share;
// beyond it each is counted with its lines and summed up per sender. Sending all
// it can, day long, one sender writes no more than half the kept history in a
// school day, with its burst on top.
TEST(LogLimiterTest, ASendersSendsAreWrittenWithinItsShareAndSummedUpBeyondIt)
{
    const KNIPAddr teacher(0x7F000007, 4000), other(0x7F000009, 4000);
    // A send to one target, its six lines.
    const size_t kLine = 100;
    const int kLines = 6;
    Limiter limiter;
    int written = 0;
    while (limiter.AdmitPush(teacher, kStart))
    {
        ++written;
        for (int line = 0; line < kLines; ++line)
            limiter.ChargePushLine(teacher, kLine, kStart);
    }
    EXPECT_GE(written * kLines * kLine, static_cast<size_t>(Limiter::kPushLogBurstBytes));
    EXPECT_LT((written - 1) * kLines * kLine, static_cast<size_t>(Limiter::kPushLogBurstBytes));
    for (int line = 0; line < kLines; ++line)
        limiter.CountPushLine(teacher, kStart);
    EXPECT_TRUE(limiter.AdmitPush(other, kStart));
    const Limiter::Minute minute = limiter.TakeCounts(kStart, true);
    ASSERT_EQ(minute.sends.size(), 1u);
    EXPECT_TRUE(minute.sends[0].sender == teacher);
    EXPECT_EQ(minute.sends[0].sends, 1u);
    EXPECT_EQ(minute.sends[0].lines, static_cast<unsigned long long>(kLines));

    long long bytes = 0;
    for (int second = 1; second <= Limiter::kSchoolDaySeconds; ++second)
        while (limiter.AdmitPush(teacher, kStart + second))
            for (int line = 0; line < kLines; ++line)
            {
                limiter.ChargePushLine(teacher, kLine, kStart + second);
                bytes += kLine;
            }
    EXPECT_LE(bytes, Limiter::kKeptHistoryBytes / 2 + Limiter::kPushLogBurstBytes);
    EXPECT_GE(bytes, Limiter::kKeptHistoryBytes / 2 - Limiter::kPushLogBurstBytes);
}

} // namespace
