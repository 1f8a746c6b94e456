// The poster on real threads, delivering on this (the GUI) thread.
#include "Gui/Windows/MessagePoster.h"
#include "Gui/Windows/MessagePosterData.h"
#include "Gui/Windows/PostReceiver.h"

#include <QCoreApplication>
#include <QEvent>
#include <atomic>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a receiver got, kept outside it so it can be read after the receiver is gone.
typedef std::vector<std::string> Log;

// Writes each message down as text: "100:5:42" is id 100 with the parameters 5 and 42, and a data
// message with id 7 becomes "data 7".
class RecordingReceiver : public PostReceiver
{
public:
    // The log isn't owned and has to outlive the receiver.
    explicit RecordingReceiver(Log* log) : m_Log(log) {}

    int OnPostedMessage(int messageId, uint64_t wParam, uint64_t lParam) override
    {
        // Recorded before the callback runs, because the callback may delete this receiver. No
        // member may be used after that call.
        m_Log->push_back(std::to_string(messageId) + ":" + std::to_string(wParam) + ":" + std::to_string(lParam));
        if (m_OnMessage)
            m_OnMessage(messageId);
        return 0;
    }
    int OnPostedData(MessagePosterData* data) override
    {
        // The data isn't deleted here: the poster frees it after delivery.
        m_Log->push_back("data " + std::to_string(data->GetMessageId()));
        return 0;
    }
    void SetOnMessage(std::function<void(int)> onMessage) { m_OnMessage = std::move(onMessage); }

private:
    Log* m_Log;
    std::function<void(int)> m_OnMessage;
};

// Counts its copies alive, to show the poster frees every data it took.
class CountedData : public MessagePosterData
{
public:
    // The counter is shared through a pointer and has to outlive the data, whose destructor lowers
    // it again.
    CountedData(PostReceiver* receiver, int id, std::atomic<int>* alive) :
        MessagePosterData(receiver, id),
        m_Alive(alive)
    {
        ++*m_Alive;
    }
    ~CountedData() override { --*m_Alive; }

private:
    std::atomic<int>* m_Alive;
};

// Delivers at once what is queued for objects of the calling thread, without waiting for more to
// come.
void Deliver()
{
    QCoreApplication::sendPostedEvents();
}

} // namespace

TEST(MessagePoster, DeliversBothKindsUnchangedInOrderAndRefusesNull)
{
    MessagePoster poster;
    Log log;
    RecordingReceiver receiver(&log);
    std::atomic<int> alive{0};

    EXPECT_FALSE(poster.Post(nullptr));
    EXPECT_FALSE(poster.PostLegacyMessage(nullptr, 1, 2, 3));
    // Post() accepts the data but has nobody to give it to, so it is freed at once, before any
    // Deliver().
    EXPECT_TRUE(poster.Post(new CountedData(nullptr, 9, &alive))) << "taken, and dropped";
    EXPECT_EQ(alive, 0);
    // All 64 bits are set, so a parameter narrowed on its way would not come out as
    // 18446744073709551615.
    EXPECT_TRUE(poster.PostLegacyMessage(&receiver, 100, 0xFFFFFFFFFFFFFFFFull, 42));
    EXPECT_TRUE(poster.Post(new CountedData(&receiver, 7, &alive)));
    EXPECT_TRUE(poster.PostLegacyMessage(&receiver, -5, 0, 0));
    auto* urgent = new CountedData(&receiver, 8, &alive);
    // The raised priority lets this data overtake the three messages queued before it, which keep
    // their order among themselves.
    urgent->SetPriority(1);
    EXPECT_TRUE(poster.Post(urgent));
    EXPECT_EQ(alive, 2);
    Deliver();
    EXPECT_EQ(log, (Log{"data 8", "100:18446744073709551615:42", "data 7", "-5:0:0"}));
    EXPECT_EQ(alive, 0) << "freed after delivery";

    // Qt leaves the numbers above QEvent::User to applications, and the poster has to keep the one
    // it got.
    EXPECT_GT(MessagePoster::GetEventType(), int(QEvent::User));
    EXPECT_EQ(MessagePoster::GetEventType(), MessagePoster::GetEventType());
}

TEST(MessagePoster, AReceiverGoneBeforeDeliveryGetsNothingOfItsMessages)
{
    MessagePoster poster;
    Log log;
    struct Case
    {
        const char* name;
        int deliveredBeforeDestruction;
        Log expected;
    } cases[] = {
        {"both in flight", 0, {}},
        {"one delivered", 1, {"1:0:0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.clear();
        auto* receiver = new RecordingReceiver(&log);
        // Only the second case deletes the receiver from within its own handler: message 1 is
        // recorded, and message 2, already queued, must be dropped. In the first case the receiver
        // goes before delivery and the handler doesn't run at all.
        receiver->SetOnMessage([&](int) {
            if (c.deliveredBeforeDestruction == 1)
                delete receiver;
        });
        poster.PostLegacyMessage(receiver, 1, 0, 0);
        poster.PostLegacyMessage(receiver, 2, 0, 0);
        if (c.deliveredBeforeDestruction == 0)
            delete receiver;
        Deliver();
        EXPECT_EQ(log, c.expected);
    }
}

// A queued message belongs to the receiver it was posted to, not to whatever object has its
// address at delivery.
TEST(MessagePoster, AReceiverBornAtAFreedAddressGetsOnlyItsOwn)
{
    MessagePoster poster;
    Log oldLog;
    Log newLog;
    // Building both receivers in one buffer forces them to the same address, which the heap would
    // not promise. Memory used this way needs explicit destructor calls instead of delete.
    alignas(RecordingReceiver) unsigned char place[sizeof(RecordingReceiver)];
    auto* old = new (place) RecordingReceiver(&oldLog);
    poster.PostLegacyMessage(old, 1, 0, 0);
    poster.PostLegacyMessage(old, 2, 0, 0);
    old->~RecordingReceiver();
    auto* born = new (place) RecordingReceiver(&newLog);
    ASSERT_EQ(static_cast<void*>(born), static_cast<void*>(old));
    poster.PostLegacyMessage(born, 3, 0, 0);
    Deliver();
    EXPECT_EQ(oldLog, Log{});
    EXPECT_EQ(newLog, Log{"3:0:0"});
    born->~RecordingReceiver();
}

// Posting from inside a handler must neither block nor lose the message. Delivering twice lets the
// test hold whether message 2 goes out in the first pass or the next.
TEST(MessagePoster, AHandlerMayPostAgain)
{
    MessagePoster poster;
    Log log;
    RecordingReceiver receiver(&log);
    receiver.SetOnMessage([&](int id) {
        if (id == 1)
            poster.PostLegacyMessage(&receiver, 2, 0, 0);
    });
    poster.PostLegacyMessage(&receiver, 1, 0, 0);
    Deliver();
    Deliver();
    EXPECT_EQ(log, (Log{"1:0:0", "2:0:0"}));
}

TEST(MessagePoster, ThreadsPostWhileTheGuiThreadDeliversAndDestroysReceivers)
{
    const int kThreads = 4;
    const int kReceivers = 8;
    const int kMessagesPerReceiver = 400;
    MessagePoster poster;
    // Sized once and not resized after that, because the receivers keep pointers to its elements.
    std::vector<Log> logs(kReceivers);
    std::vector<std::unique_ptr<RecordingReceiver>> receivers;
    for (Log& log : logs)
        receivers.push_back(std::make_unique<RecordingReceiver>(&log));

    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // The message carries the receiver's index, the thread and a running number, so each
            // log shows whether one thread's messages arrived in order.
            for (int n = 0; n < kMessagesPerReceiver; ++n)
                for (int r = 0; r < kReceivers; ++r)
                    poster.PostLegacyMessage(receivers[r].get(), r, t, n);
            ++finished;
        });
    // Delivers while the threads are still posting. The handlers run on this thread, so the logs
    // need no lock.
    while (finished < kThreads)
        QCoreApplication::processEvents();
    // All threads must be done before receivers are destroyed below, since they post through the
    // receivers' pointers.
    for (std::thread& thread : threads)
        thread.join();
    // Half the receivers go, most likely with messages still in flight.
    std::vector<size_t> deliveredBefore(kReceivers);
    for (int r = 0; r < kReceivers; r += 2)
    {
        // Receivers 0, 2, 4 and 6 go. What each had received until then is noted, because its log
        // may not grow afterwards.
        deliveredBefore[r] = logs[r].size();
        receivers[r].reset();
    }
    Deliver();

    for (int r = 0; r < kReceivers; ++r)
    {
        SCOPED_TRACE(r);
        // Holds the number expected next from each thread. Order is required only within a thread,
        // as messages of different threads may interleave freely.
        std::vector<long> next(kThreads, 0);
        for (const std::string& line : logs[r])
        {
            int id = -1;
            int thread = -1;
            long n = -1;
            ASSERT_EQ(std::sscanf(line.c_str(), "%d:%d:%ld", &id, &thread, &n), 3);
            ASSERT_EQ(id, r);
            ASSERT_EQ(n, next[thread]) << "thread " << thread << ": out of order or lost";
            ++next[thread];
        }
        // A surviving receiver gets 4 * 400 = 1600 messages.
        const size_t expected = r % 2 == 0 ? deliveredBefore[r] : size_t(kThreads) * kMessagesPerReceiver;
        EXPECT_EQ(logs[r].size(), expected) << (r % 2 == 0 ? "nothing after its destruction" : "every message");
    }
}

TEST(MessagePoster, DestroyedWithMessagesQueuedItFreesTheirData)
{
    std::atomic<int> alive{0};
    Log log;
    RecordingReceiver receiver(&log);
    {
        // The inner scope destroys the poster while both data are still queued and the receiver is
        // alive.
        MessagePoster poster;
        poster.Post(new CountedData(&receiver, 1, &alive));
        poster.Post(new CountedData(&receiver, 2, &alive));
        EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 0);
    // Nothing of the destroyed poster may reach the receiver now.
    Deliver();
    EXPECT_TRUE(log.empty());
}
