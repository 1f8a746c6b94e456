#include "Utils/ScopedLock.h"

#include "Utils/ScopedLockImp.h"
#include "Utils/TryMutex.h"

ScopedLock::ScopedLock(TryMutex& mutex) : m_LockedMutex(mutex)
{
    std::unique_ptr<ScopedLockImp> imp(new ScopedLockImp(m_LockedMutex.GetImp()));
    imp->Lock(); // on failure the imp is freed before the error leaves
    m_Imp = imp.get();
    m_Holder = std::move(imp);
}

ScopedLock::~ScopedLock() = default;

bool ScopedLock::IsLocked() const
{
    return m_Imp->OwnsLock();
}
