#pragma once

#include "Utils/ITimerThread.h"

#include <atomic>
#include <boost/thread/thread.hpp>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <pthread.h>

class TimerThreadCallback;
class TimerThreadObject;

// The timer loop on a thread of the thread library. Each period is measured from
// the previous wake-up on the monotonic clock, so the callback's own time counts
// toward the next period. The wait is on a condition: Stop ends it at once, with
// no further tick.
class BoostThreadTimerImpl : public ITimerThread
{
public:
    // The callback may be null (ticks then call nothing).
    BoostThreadTimerImpl(TimerThreadObject* owner, TimerThreadCallback* callback, int periodMs);
    ~BoostThreadTimerImpl() override;

    // False when the timer already runs.
    bool Start(const AnsiString& threadName) override;
    // Ends the loop and joins the thread; true (also when idle).
    bool Stop() override;
    // Milliseconds since the last Start; 0 before the first.
    int64_t GetElapsedTime() override;

private:
    using Clock = std::chrono::steady_clock;

    static void Entry(BoostThreadTimerImpl* timer, AnsiString threadName);
    void Loop();
    int64_t MillisecondsSinceStart(Clock::time_point now) const;

    TimerThreadObject* m_Owner;
    TimerThreadCallback* m_Callback;
    int m_PeriodMs;
    std::unique_ptr<boost::thread> m_Thread; // null while not running
    pthread_t m_ThreadId;
    std::atomic<bool> m_StopRequested;
    Clock::time_point m_Start;
    bool m_Started;
    std::mutex m_WakeMutex;
    std::condition_variable m_Wake;
};
