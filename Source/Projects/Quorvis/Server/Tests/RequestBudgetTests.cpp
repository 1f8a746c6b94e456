// The budget of the classroom requests whose work grows with their size, with the
// clock given by the test.
#include "Projects/Quorvis/Server/QuorvisRequestBudget.h"

#include <gtest/gtest.h>

namespace {

using Budget = QuorvisRequestBudget;

const uint64_t kStartMs = 5000;

// Admits and charges at once, as the dispatch does.
Budget::Verdict Spend(Budget& budget, Budget::Allowance* entry, Budget::Pool pool, long long cost, uint64_t atMs)
{
    const Budget::Verdict verdict = budget.Admit(entry, pool, atMs);
    if (verdict == Budget::SPENT)
        budget.Charge(entry, pool, cost);
    return verdict;
}

// An entry spends its second's worth, goes below nothing with one costly request,
// and is refused until the time has brought its allowance back; another entry (on
// the same address or not: an allowance is the entry's) is not held up meanwhile.
TEST(RequestBudgetTest, AnEntrySpendsItsSecondAndWaitsWhileOthersGoOn)
{
    Budget budget;
    Budget::Allowance teacher, other;
    const long long second = Budget::kEntryUnitsPerSecond;
    struct Step
    {
        Budget::Allowance* entry;
        long long cost;
        uint64_t atMs;
        Budget::Verdict verdict;
    };
    const Step steps[] = {
        {&teacher, second - 1, kStartMs, Budget::SPENT},
        // One unit left: a request of any cost still goes, and takes it below nothing.
        {&teacher, 5 * second, kStartMs, Budget::SPENT},
        {&teacher, 1, kStartMs, Budget::SENDER_SPENT},
        {&other, 1, kStartMs, Budget::SPENT},
        // The debt of five seconds' worth takes five seconds to pay back.
        {&teacher, 1, kStartMs + 4000, Budget::SENDER_SPENT},
        {&teacher, 1, kStartMs + 5000, Budget::SPENT},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.atMs);
        EXPECT_EQ(Spend(budget, step.entry, Budget::TEACHERS, step.cost, step.atMs), step.verdict);
    }
}

// Each pool gives at most its second's worth; spending one leaves the others whole:
// no stranger spends what a client gets, no client what a teacher gets.
TEST(RequestBudgetTest, APoolSpentLeavesTheOthersWhole)
{
    for (const Budget::Pool spentPool : {Budget::TEACHERS, Budget::CLIENTS, Budget::STRANGERS})
    {
        SCOPED_TRACE(spentPool);
        Budget budget;
        const long long share = Budget::kEntryUnitsPerSecond / 2;
        long long spent = 0;
        // Entries of their own (or strangers): only the pool holds them back.
        for (;;)
        {
            Budget::Allowance entry;
            if (Spend(budget, spentPool == Budget::STRANGERS ? nullptr : &entry, spentPool, share, kStartMs) !=
                Budget::SPENT)
                break;
            spent += share;
        }
        EXPECT_GE(spent, Budget::PoolUnitsPerSecond(spentPool));
        EXPECT_LT(spent, Budget::PoolUnitsPerSecond(spentPool) + share);
        Budget::Allowance fresh;
        EXPECT_EQ(budget.Admit(&fresh, spentPool, kStartMs), Budget::POOL_SPENT);
        for (const Budget::Pool other : {Budget::TEACHERS, Budget::CLIENTS, Budget::STRANGERS})
        {
            if (other != spentPool)
            {
                EXPECT_EQ(Spend(budget, &fresh, other, 1, kStartMs), Budget::SPENT) << other;
            }
        }
        EXPECT_EQ(budget.Admit(nullptr, spentPool, kStartMs + 1000), Budget::SPENT);
    }
}

} // namespace
