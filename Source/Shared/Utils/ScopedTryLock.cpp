#include "Utils/ScopedTryLock.h"

#include "Utils/ScopedTryLockImp.h"
#include "Utils/TryMutex.h"

ScopedTryLock::ScopedTryLock(TryMutex& mutex) : m_LockedMutex(mutex)
{
    m_Holder.reset(new ScopedTryLockImp(m_LockedMutex.GetImp()));
    m_Imp = m_Holder.get();
}

ScopedTryLock::~ScopedTryLock() = default;

bool ScopedTryLock::TryLock()
{
    return m_Imp->TryLock();
}

bool ScopedTryLock::IsLocked() const
{
    return m_Imp->OwnsLock();
}
