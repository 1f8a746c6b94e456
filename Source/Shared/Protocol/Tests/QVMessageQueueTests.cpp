/*
 * Exercises the bounded queue of received messages, first on one thread and then with a producer
 * and a consumer running at once. The first test fills it to its limit and checks order, refusal
 * and removal by tag. The second pushes again whenever a push is refused, so each message arrives
 * once and in order.
 */
#include "Protocol/QVMessageQueue.h"
#include "Protocol/QVMessageTags.h"

#include <gtest/gtest.h>

#include <thread>

TEST(QVMessageQueue, FirstInFirstOutWithABound)
{
    QVMessageQueue queue;
    EXPECT_FALSE(queue.HasMessages());
    // An empty queue hands out a default message instead of failing.
    QVMessage empty = queue.Front();
    EXPECT_EQ(empty.GetTag(), "");
    EXPECT_EQ(empty.GetSender(), KNIPAddr());
    EXPECT_EQ(empty.GetSequenceNumber(), 0);
    queue.PopFront(); // nothing to remove

    for (unsigned i = 0; i < QVProtocol::kMaxQueuedMessages; ++i)
        ASSERT_TRUE(queue.PushBack(QVMessage("M" + std::to_string(i), KNIPAddr(0x7F000001u, 5), {"a"})));
    EXPECT_FALSE(queue.PushBack(QVMessage("Overflow", KNIPAddr(), {})));
    EXPECT_EQ(queue.GetCount(), QVProtocol::kMaxQueuedMessages);
    EXPECT_EQ(queue.Front().GetTag(), "M0");
    EXPECT_EQ(queue.Front().GetArguments(), (std::vector<std::string>{"a"}));
    queue.PopFront();
    EXPECT_EQ(queue.Front().GetTag(), "M1");
    // The result is the number of messages removed, wherever they stood; with M0 popped as well,
    // two are gone.
    EXPECT_EQ(queue.RemoveTag("M5"), 1u);
    EXPECT_EQ(queue.GetCount(), QVProtocol::kMaxQueuedMessages - 2);
}

TEST(QVMessageQueue, FilledOnOneThreadDrainedOnAnother)
{
    constexpr int kMessages = 500;
    QVMessageQueue queue;
    std::thread producer([&] {
        for (int i = 0; i < kMessages; ++i)
            while (!queue.PushBack(QVMessage(std::to_string(i), KNIPAddr(), {})))
                std::this_thread::yield();
    });
    int expected = 0;
    while (expected < kMessages)
    {
        if (!queue.HasMessages())
        {
            std::this_thread::yield();
            continue;
        }
        // Reading the front and then popping it are separate calls, which is sound here because
        // this thread alone removes messages.
        ASSERT_EQ(queue.Front().GetTag(), std::to_string(expected));
        queue.PopFront();
        ++expected;
    }
    producer.join();
    EXPECT_FALSE(queue.HasMessages());
}
