/*
 * Builds a lock object that does not own the mutex yet; TryLock makes one attempt through it, and
 * destroying the holder gives up what was won.
 */
#include "Utils/ScopedTryLock.h"

#include "Utils/ScopedTryLockImp.h"
#include "Utils/TDeleterHelper.h"
#include "Utils/TryMutex.h"

ScopedTryLock::ScopedTryLock(TryMutex& mutex) : m_LockedMutex(mutex)
{
    m_Imp = new ScopedTryLockImp(m_LockedMutex.GetImp());
    m_Holder = new TDeleterHelper<ScopedTryLockImp>(m_Imp);
}

ScopedTryLock::~ScopedTryLock()
{
    delete m_Holder; // unlocks through the imp when TryLock succeeded
}

bool ScopedTryLock::TryLock()
{
    return m_Imp->TryLock();
}

bool ScopedTryLock::IsLocked() const
{
    return m_Imp->OwnsLock();
}
