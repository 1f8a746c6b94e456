#include "Utils/TryMutex.h"

#include "Utils/TryMutexImp.h"

TryMutex::TryMutex()
{
    // boost::mutex raises its resource error itself when the mutex cannot be made.
    m_Holder.reset(new TryMutexImp);
    m_Imp = m_Holder.get();
}

TryMutex::~TryMutex() = default;

void TryMutex::Lock()
{
    m_Imp->lock();
}

void TryMutex::Unlock()
{
    m_Imp->unlock();
}
