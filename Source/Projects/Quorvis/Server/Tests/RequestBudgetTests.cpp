// The budget of the classroom requests whose work grows with their size, with the
// clock given by the test.
#include "Projects/Quorvis/Server/QuorvisRequestBudget.h"

#include <gtest/gtest.h>

namespace {

using Budget = QuorvisRequestBudget;

const uint64_t kStartMs = 5000;
const uint32_t kTeacher = 0x7F000002;
const uint32_t kOther = 0x7F000003;

// A sender spends its second's worth, goes below nothing with one costly request,
// and is refused until the time has brought its budget back; another sender is
// not held up meanwhile.
TEST(RequestBudgetTest, ASenderSpendsItsSecondAndWaitsWhileOthersGoOn)
{
    Budget budget;
    const long long second = Budget::kSenderUnitsPerSecond;
    struct Step
    {
        uint32_t sender;
        long long cost;
        uint64_t atMs;
        Budget::Verdict verdict;
    };
    const Step steps[] = {
        {kTeacher, second - 1, kStartMs, Budget::SPENT},
        // One unit left: a request of any cost still goes, and takes it below nothing.
        {kTeacher, 10 * second, kStartMs, Budget::SPENT},
        {kTeacher, 1, kStartMs, Budget::SENDER_SPENT},
        {kOther, 1, kStartMs, Budget::SPENT},
        // The debt of ten seconds' worth takes ten seconds to pay back.
        {kTeacher, 1, kStartMs + 9000, Budget::SENDER_SPENT},
        {kTeacher, 1, kStartMs + 10000, Budget::SPENT},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.atMs);
        EXPECT_EQ(budget.Spend(step.sender, step.cost, step.atMs), step.verdict);
    }
}

// All senders together spend at most their budget in a second; senders beyond the
// table share it.
TEST(RequestBudgetTest, AllSendersTogetherSpendAtMostTheirSecond)
{
    Budget budget;
    const long long share = Budget::kSenderUnitsPerSecond / 2;
    long long spent = 0;
    uint32_t sender = 0x7F010000;
    while (budget.Spend(sender++, share, kStartMs) == Budget::SPENT)
        spent += share;
    EXPECT_GE(spent, Budget::kUnitsPerSecond);
    EXPECT_LT(spent, Budget::kUnitsPerSecond + share);
    EXPECT_EQ(budget.Spend(kTeacher, 1, kStartMs), Budget::ALL_SPENT);
    EXPECT_EQ(budget.Spend(kTeacher, 1, kStartMs + 1000), Budget::SPENT);

    // A table full of senders that spent: a newcomer still has the budget of all.
    Budget crowded;
    for (uint32_t i = 0; i < Budget::kMaxSenders; ++i)
        ASSERT_EQ(crowded.Spend(0x7F020000 + i, Budget::kSenderUnitsPerSecond, kStartMs + 1000 * i),
                  Budget::SPENT);
    EXPECT_EQ(crowded.Spend(kOther, 2 * Budget::kSenderUnitsPerSecond, kStartMs + 1000 * Budget::kMaxSenders),
              Budget::SPENT);
}

} // namespace
