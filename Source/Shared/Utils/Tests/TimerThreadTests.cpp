/*
 * Drives TimerThreadObject with a callback that records what it is given, on the timer's own
 * thread. The recorder keeps its notes under a mutex and counts ticks in an atomic, so a test can
 * poll the count while the timer runs and read the notes afterwards. Tests start the timer, wait
 * for a number of ticks, stop or destroy it, and then compare the recorded times. The recorder has
 * to outlive the timer, which is given only a pointer to it.
 */
#include "Utils/TimeServices.h"
#include "Utils/TimerThreadCallback.h"
#include "Utils/TimerThreadObject.h"

#include "WaitUntil.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace {
const int kLongPeriodMs = 60 * 60 * 1000; // never reached in a test

class Recorder : public TimerThreadCallback
{
public:
    explicit Recorder(int callbackMs = 0) : m_CallbackMs(callbackMs) {}

    void OnTimerThreadTick(TimerThreadObject& timer, int64_t elapsed) override
    {
        {
            // The lock ends with this block, so the sleep that plays a slow callback does not hold
            // up a reader.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Elapsed.push_back(elapsed);
            m_Timer = &timer;
            char name[64] = {0};
            ::pthread_getname_np(::pthread_self(), name, sizeof(name));
            m_ThreadName = name;
        }
        if (m_CallbackMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_CallbackMs));
        // Counted last: once Ticks() shows n, the notes of n calls are complete.
        ++m_Ticks;
    }

    int Ticks() const { return m_Ticks; }
    // Returns a copy, since the timer thread may still be adding to the vector.
    std::vector<int64_t> Elapsed()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Elapsed;
    }
    TimerThreadObject* LastTimer()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Timer;
    }
    std::string ThreadName()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_ThreadName;
    }

private:
    int m_CallbackMs;
    std::atomic<int> m_Ticks{0};
    std::mutex m_Mutex;
    std::vector<int64_t> m_Elapsed;
    TimerThreadObject* m_Timer = nullptr;
    std::string m_ThreadName;
};

TEST(TimerThreadObject, TicksEveryPeriodFromTheLastWakeUp)
{
    const int periodMs = 20;
    Recorder recorder(5);
    TimerThreadObject timer(&recorder, periodMs);
    ASSERT_TRUE(timer.Start("QuorvisMonitorThread"));
    ASSERT_TRUE(WaitUntil([&] { return recorder.Ticks() >= 4; }));
    EXPECT_TRUE(timer.Stop());

    const std::vector<int64_t> elapsed = recorder.Elapsed();
    ASSERT_GE(elapsed.size(), 4u);
    // Only lower bounds are checked, because a busy machine may wake the thread late by any
    // amount.
    EXPECT_GE(elapsed[0], periodMs); // the first tick comes one period after Start
    for (size_t i = 1; i < elapsed.size(); ++i)
        EXPECT_GE(elapsed[i] - elapsed[i - 1], periodMs - 1) << i; // truncation to whole ms
    EXPECT_EQ(&timer, recorder.LastTimer());
    EXPECT_EQ("QuorvisMonitorT", recorder.ThreadName());
    // Stop does not set the elapsed time back to zero.
    EXPECT_GE(timer.GetElapsedTime(), elapsed.back());
}

TEST(TimerThreadObject, StopEndsTheWaitAtOnce)
{
    Recorder recorder;
    TimerThreadObject timer(&recorder, kLongPeriodMs);
    ASSERT_TRUE(timer.Start("OneShotTimer"));
    EXPECT_FALSE(timer.Start("OneShotTimer")); // already running
    EXPECT_TRUE(timer.Stop());                 // returns without waiting an hour
    EXPECT_EQ(0, recorder.Ticks());            // and no tick follows
    EXPECT_TRUE(timer.Stop());                 // idle: true at once

    ASSERT_TRUE(timer.Start(AnsiString())); // can start again
    EXPECT_TRUE(timer.Stop());
    EXPECT_EQ(0, recorder.Ticks());
}

TEST(TimerThreadObject, ASlowCallbackIsCalledAgainWithoutPause)
{
    const int periodMs = 5;
    const int callbackMs = 30;
    Recorder recorder(callbackMs);
    TimerThreadObject timer(&recorder, periodMs);
    ASSERT_TRUE(timer.Start("Slow"));
    ASSERT_TRUE(WaitUntil([&] { return recorder.Ticks() >= 3; }));
    timer.Stop();
    // Each time is noted as a call begins and the call then takes 30 ms, so a gap under 29 would
    // mean that two calls overlapped.
    const std::vector<int64_t> elapsed = recorder.Elapsed();
    for (size_t i = 1; i < elapsed.size(); ++i)
        EXPECT_GE(elapsed[i] - elapsed[i - 1], callbackMs - 1);
}

TEST(TimerThreadObject, WithoutCallbackAndOnDestruction)
{
    {
        // With a period of 1 ms the thread has many periods to get through without a callback
        // during the sleep.
        TimerThreadObject silent(nullptr, 1);
        ASSERT_TRUE(silent.Start("Silent"));
        SleepMilliseconds(50);
    } // destruction stops the thread

    Recorder recorder;
    // Held by pointer so that the timer can be destroyed while the recorder lives on to be
    // checked.
    auto timer = std::make_unique<TimerThreadObject>(&recorder, 2);
    EXPECT_EQ(0, timer->GetElapsedTime());
    EXPECT_EQ(3, timer->GetThreadPriority());
    // The call reports success, yet the priority reads 3 as before.
    EXPECT_TRUE(timer->SetThreadPriority(10));
    EXPECT_EQ(3, timer->GetThreadPriority());
    ASSERT_TRUE(timer->Start("Ticking"));
    ASSERT_TRUE(WaitUntil([&] { return recorder.Ticks() >= 1; }));
    timer.reset();
    const int ticks = recorder.Ticks();
    // 50 ms is room for 25 periods of 2 ms, so a thread that was still alive would show.
    SleepMilliseconds(50);
    EXPECT_EQ(ticks, recorder.Ticks()); // nothing ticks after destruction
}
} // namespace
