/*
 * Runs a periodic callback on a thread of its own. Start launches the thread, which sleeps on a
 * condition variable until the next tick is due or Stop wakes it early. Stop sets the flag, wakes
 * the thread and joins it, after which the timer can be started again. The mutex guards the wait
 * and is not held during a callback.
 */
#include "Utils/BoostThreadTimerImpl.h"

#include "Utils/KelThread.h"
#include "Utils/TimerThreadCallback.h"

BoostThreadTimerImpl::BoostThreadTimerImpl(TimerThreadObject* owner, TimerThreadCallback* callback, int periodMs) :
    m_Owner(owner),
    m_Callback(callback),
    m_PeriodMs(periodMs),
    m_ThreadId(),
    m_StopRequested(false),
    m_Start(Clock::now()),
    m_Started(false)
{
}

BoostThreadTimerImpl::~BoostThreadTimerImpl()
{
    // The thread uses this object, so it has to be joined before the members go away.
    Stop();
}

bool BoostThreadTimerImpl::Start(const AnsiString& threadName)
{
    if (m_Thread)
        return false;
    m_StopRequested = false;
    // Set before the thread exists, because the loop measures its first period from here.
    m_Start = Clock::now();
    m_Started = true;
    try
    {
        m_Thread = std::make_unique<boost::thread>(&BoostThreadTimerImpl::Entry, this, threadName);
    }
    catch (const boost::thread_resource_error&)
    {
        // Failing to create a thread is reported as false, and a later Start may try again.
        m_Thread.reset();
    }
    return m_Thread != nullptr;
}

bool BoostThreadTimerImpl::Stop()
{
    if (!m_Thread)
        return true;
    {
        // Under the wait's mutex, so the loop cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(m_WakeMutex);
        m_StopRequested = true;
    }
    m_Wake.notify_all();
    // Waits for a tick in progress to finish, so no callback runs once Stop has returned. The call
    // therefore belongs on a thread other than the timer's own.
    if (m_Thread->joinable())
        m_Thread->join();
    m_Thread.reset();
    m_StopRequested = false;
    return true;
}

int64_t BoostThreadTimerImpl::GetElapsedTime()
{
    // Zero only before the first Start; Stop does not halt the count.
    if (!m_Started)
        return 0;
    return MillisecondsSinceStart(Clock::now());
}

int64_t BoostThreadTimerImpl::MillisecondsSinceStart(Clock::time_point now) const
{
    // Part milliseconds are cut off: 2.9 ms counts as 2.
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - m_Start).count();
}

void BoostThreadTimerImpl::Entry(BoostThreadTimerImpl* timer, AnsiString threadName)
{
    if (!threadName.IsEmpty())
        SetCurrentThreadName(threadName);
    timer->Loop();
}

void BoostThreadTimerImpl::Loop()
{
    m_ThreadId = GetCurrentThreadId();
    Clock::time_point lastWakeUp = m_Start;
    std::unique_lock<std::mutex> lock(m_WakeMutex);
    while (!m_StopRequested)
    {
        // Counted from the actual last wake-up, so delays add up instead of being caught up: with
        // a period of 100, a wake-up at 103 puts the next target at 203.
        const Clock::time_point target = lastWakeUp + std::chrono::milliseconds(m_PeriodMs);
        if (m_Wake.wait_until(lock, target, [this] { return m_StopRequested.load(); }))
            break; // stopped while waiting: no further tick
        lastWakeUp = Clock::now();
        // Released so that Stop can set its flag while a callback runs; the loop condition sees it
        // after the lock is taken again.
        lock.unlock();
        if (m_Callback != nullptr)
            m_Callback->OnTimerThreadTick(*m_Owner, MillisecondsSinceStart(lastWakeUp));
        lock.lock();
    }
}
