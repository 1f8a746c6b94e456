/*
 * Runs a KelThread's Run on a boost thread: Start spawns Entry, which names the new thread and
 * calls the owner's Run, and Stop raises the stop flag, joins and drops the thread object.
 * Stopping is cooperative, so Stop blocks until Run returns. The thread object stays set after Run
 * ends, so another Start needs a Stop first.
 */
#include "Utils/KelThread.h"

#include "Platform/PlatformThreadName.h"
#include "Utils/KelThreadImpl.h"

KelThreadImpl::KelThreadImpl(KelThread* owner) : m_Owner(owner), m_StopRequested(false)
{
}

KelThreadImpl::~KelThreadImpl()
{
    Stop();
}

bool KelThreadImpl::Start(const AnsiString& name)
{
    if (m_Thread)
        return false;
    m_StopRequested = false;
    try
    {
        m_Thread = std::make_unique<boost::thread>(&KelThreadImpl::Entry, this, name);
    }
    catch (const boost::thread_resource_error&)
    {
        // Boost throws this when the system cannot create a thread; it becomes a false return.
        m_Thread.reset();
    }
    return m_Thread != nullptr;
}

void KelThreadImpl::Stop()
{
    if (!m_Thread)
        return;
    // Set before the join, or a Run that polls the flag would never end.
    m_StopRequested = true;
    if (m_Thread->joinable())
        m_Thread->join();
    m_Thread.reset();
    m_StopRequested = false;
}

void KelThreadImpl::Entry(KelThreadImpl* imp, AnsiString name)
{
    if (!name.IsEmpty())
        SetCurrentThreadName(name);
    if (imp != nullptr && imp->m_Owner != nullptr)
        imp->m_Owner->Run();
}

KelThread::KelThread() : m_Imp(new KelThreadImpl(this)), m_Holder(new TDeleterHelper<KelThreadImpl>(m_Imp))
{
}

KelThread::~KelThread()
{
    KelThread::Stop();
    delete m_Holder;
}

bool KelThread::Start(const AnsiString& name)
{
    return m_Imp->Start(name);
}

void KelThread::Stop()
{
    m_Imp->Stop();
}

bool KelThread::IsStopRequested() const
{
    return m_Imp->IsStopRequested();
}

void SetCurrentThreadName(const AnsiString& name)
{
    PlatformSetCurrentThreadName(name.c_str());
}

pthread_t GetCurrentThreadId()
{
    return ::pthread_self();
}
