// The start lines held for a crowd that joins at once: found by id, written late in
// the order held, a step's share at a time, with the time given by the test.
#include "Projects/Quorvis/Server/QuorvisHeldStarts.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using Held = QuorvisHeldStarts;
using Due = std::vector<std::pair<int, int>>;

const int kStart = 100;

TEST(HeldStartsTest, ReleasedClientsAreSkippedAndTheRestComeDueInTheOrderHeld)
{
    Held held;
    // Ids as the list hands them out, the times as they come.
    for (int id = 1; id <= 6; ++id)
        held.Hold(id, kStart + id / 3);
    int startedAt = 0;
    EXPECT_TRUE(held.Release(4, startedAt));
    EXPECT_EQ(kStart + 1, startedAt);
    EXPECT_FALSE(held.Release(4, startedAt)) << "released once";
    EXPECT_FALSE(held.Release(9, startedAt)) << "never held";
    EXPECT_EQ(5u, held.GetCount());

    Due due;
    held.TakeDue(kStart + Held::kHoldSeconds - 1, due);
    EXPECT_TRUE(due.empty());
    held.TakeDue(kStart + Held::kHoldSeconds, due);
    EXPECT_EQ((Due{{1, kStart}, {2, kStart}}), due);
    held.TakeDue(kStart + Held::kHoldSeconds + 2, due);
    EXPECT_EQ((Due{{3, kStart + 1}, {5, kStart + 1}, {6, kStart + 2}}), due);
    EXPECT_EQ(0u, held.GetCount());
    EXPECT_FALSE(held.Release(6, startedAt)) << "written, no longer held";

    // Ids that come out of order are still found.
    held.Hold(20, kStart);
    held.Hold(10, kStart);
    EXPECT_TRUE(held.Release(20, startedAt));
    EXPECT_TRUE(held.Release(10, startedAt));
    held.Hold(30, kStart);
    held.Clear();
    EXPECT_FALSE(held.Release(30, startedAt));
    EXPECT_EQ(0u, held.GetCount());
}

// A crowd of 100,000 comes due a share at a time, every client once and in order.
TEST(HeldStartsTest, ACrowdComesDueAShareAtATime)
{
    Held held;
    const int kCrowd = 100000;
    for (int id = 1; id <= kCrowd; ++id)
        held.Hold(id, kStart);
    int startedAt = 0;
    for (int id = 2; id <= kCrowd; id += 2)
        ASSERT_TRUE(held.Release(id, startedAt));
    int next = 1;
    Due due;
    for (held.TakeDue(kStart + Held::kHoldSeconds, due); !due.empty(); held.TakeDue(kStart + Held::kHoldSeconds, due))
    {
        ASSERT_LE(due.size(), Held::kMostDueAtOnce);
        for (const auto& [id, started] : due)
        {
            ASSERT_EQ(next, id);
            next += 2;
        }
    }
    EXPECT_EQ(kCrowd + 1, next);
    EXPECT_EQ(0u, held.GetCount());
}

} // namespace
