/*
 * Runs real threads through small KelThread subclasses, then measures the sleep and clock calls
 * against steady_clock. Run loops until IsStopRequested, and the tests wait for the running flag
 * before they call Stop or let the object go, so Run is known to have been entered. The plain
 * fields that Run writes are read after Stop has joined the thread, which is what makes reading
 * them without a lock sound.
 */
#include "Utils/KelThread.h"
#include "Utils/TimeServices.h"

#include "WaitUntil.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include <thread>

namespace {
const size_t kThreadNameBuffer = 64;

std::string CurrentThreadName()
{
    char name[kThreadNameBuffer] = {0};
    ::pthread_getname_np(::pthread_self(), name, sizeof(name));
    return name;
}

// Runs until asked to stop, recording what it saw.
class Worker : public KelThread
{
public:
    // Stop has to be called here and not left to a base destructor: by then the fields that Run
    // still uses would be gone.
    ~Worker() override { Stop(); }
    void Run() override
    {
        name = CurrentThreadName();
        id = GetCurrentThreadId();
        ++runs;
        // Set after name, id and runs, so whoever sees it true finds them filled.
        running = true;
        while (!IsStopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        finished = true;
    }

    std::string name;
    pthread_t id{};
    std::atomic<int> runs{0};
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};
};

TEST(KelThread, StartsOnceUntilStopped)
{
    Worker worker;
    EXPECT_TRUE(worker.Start("Worker"));
    EXPECT_FALSE(worker.Start("Worker")); // one thread only
    ASSERT_TRUE(WaitUntil([&] { return worker.running.load(); }));
    worker.Stop();
    EXPECT_TRUE(worker.finished);
    EXPECT_EQ(1, worker.runs);
    // A request left standing would end the loop of the next start at once.
    EXPECT_FALSE(worker.IsStopRequested());
    EXPECT_EQ("Worker", worker.name);
    EXPECT_FALSE(pthread_equal(worker.id, GetCurrentThreadId()));

    // Run leaves running true, so without this reset the second wait would pass before the new
    // thread had got going.
    worker.running = false;
    EXPECT_TRUE(worker.Start(AnsiString())); // again after Stop; no name given
    ASSERT_TRUE(WaitUntil([&] { return worker.running.load(); }));
    worker.Stop();
    EXPECT_EQ(2, worker.runs);
}

TEST(KelThread, LongNamesAreCutToWhatLinuxKeeps)
{
    Worker worker;
    ASSERT_TRUE(worker.Start("QuorvisMonitorThread"));
    ASSERT_TRUE(WaitUntil([&] { return worker.running.load(); }));
    worker.Stop();
    // Linux holds 16 bytes with the terminator, so 15 of the 20 characters remain.
    EXPECT_EQ("QuorvisMonitorT", worker.name);
}

// Sets an outside flag only after it was asked to stop, and a little later.
class Flagging : public KelThread
{
public:
    explicit Flagging(std::atomic<bool>& done) : m_Done(done) {}
    ~Flagging() override { Stop(); }
    void Run() override
    {
        running = true;
        while (!IsStopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Gives a destructor that asked but did not join the time to return first, which would
        // show as done still being false.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        m_Done = true;
    }
    std::atomic<bool> running{false};

private:
    std::atomic<bool>& m_Done;
};

TEST(KelThread, DestructionJoinsTheThread)
{
    std::atomic<bool> done{false};
    {
        Flagging worker(done);
        ASSERT_TRUE(worker.Start("Joined"));
        ASSERT_TRUE(WaitUntil([&] { return worker.running.load(); }));
    } // must not return while Run still runs
    EXPECT_TRUE(done);
}

TEST(TimeServices, SleepCountsSixtiethsOfASecond)
{
    using namespace std::chrono;
    // Ticks are milliseconds times 60 over 1000, cut to a whole number: 16 gives 0.96 and so 0, 17
    // gives 1.02 and so 1.
    SleepMilliseconds(16); // 0 ticks: returns at once
    SleepMilliseconds(0);
    const auto afterShort = steady_clock::now();

    SleepMilliseconds(100); // 6 ticks: 100 ms
    const auto afterLong = steady_clock::now();
    EXPECT_GE(duration_cast<milliseconds>(afterLong - afterShort).count(), 100);

    SleepMilliseconds(17); // 1 tick: 1/60 s
    EXPECT_GE(duration_cast<microseconds>(steady_clock::now() - afterLong).count(), 1000000 / 60);

    SleepFor(5);
    // Counted from afterLong as well, so both sleeps add up: 5 + 16.67 ms, at least 21 whole ones.
    EXPECT_GE(duration_cast<milliseconds>(steady_clock::now() - afterLong).count(), 5 + 16);
}

TEST(TimeServices, MillisecondClockStartsAtZeroAndNeverDecreases)
{
    EXPECT_EQ(0u, GetMillisecondClock());
    uint64_t previous = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const uint64_t now = GetMillisecondClock();
        EXPECT_GE(now, previous);
        previous = now;
    }
    SleepMilliseconds(50);
    EXPECT_GE(GetMillisecondClock(), previous + 50);
}
} // namespace
