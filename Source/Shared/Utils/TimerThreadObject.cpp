/*
 * Forwards start, stop and elapsed time to a thread-based timer created in the constructor and
 * handed to a heap-allocated holder, which the destructor deletes after stopping the timer.
 */
#include "Utils/TimerThreadObject.h"

#include "Utils/BoostThreadTimerImpl.h"

TimerThreadObject::TimerThreadObject(TimerThreadCallback* callback, int periodMs) :
    m_Timer(nullptr),
    m_Holder(new TDeleterHelper<ITimerThread>())
{
    try
    {
        m_Timer = new BoostThreadTimerImpl(this, callback, periodMs);
        m_Holder->ResetObject(m_Timer);
    }
    catch (...)
    {
        // A constructor that throws gets no destructor call, so the holder is freed here.
        delete m_Holder;
        throw;
    }
}

TimerThreadObject::~TimerThreadObject()
{
    // Stop first: the thread may still be using the timer.
    if (m_Timer != nullptr)
        m_Timer->Stop();
    delete m_Holder;
}

bool TimerThreadObject::Start(const AnsiString& threadName)
{
    return m_Timer != nullptr && m_Timer->Start(threadName);
}

bool TimerThreadObject::Stop()
{
    return m_Timer != nullptr && m_Timer->Stop();
}

int64_t TimerThreadObject::GetElapsedTime() const
{
    return m_Timer != nullptr ? m_Timer->GetElapsedTime() : 0;
}

int TimerThreadObject::GetThreadPriority() const
{
    return kThreadPriority;
}

bool TimerThreadObject::SetThreadPriority(int)
{
    return dynamic_cast<BoostThreadTimerImpl*>(m_Timer) != nullptr;
}
