/*
 * Takes the mutex in the constructor through a heap-allocated lock object and gives it up by
 * destroying that object.
 */
#include "Utils/ScopedLock.h"

#include "Utils/ScopedLockImp.h"
#include "Utils/TDeleterHelper.h"
#include "Utils/TryMutex.h"

ScopedLock::ScopedLock(TryMutex& mutex) : m_LockedMutex(mutex)
{
    ScopedLockImp* imp = new ScopedLockImp(m_LockedMutex.GetImp());
    try
    {
        imp->Lock();
    }
    catch (...)
    {
        // No destructor runs for an object whose constructor throws, so the imp is freed here.
        delete imp;
        throw;
    }
    m_Imp = imp;
    m_Holder = new TDeleterHelper<ScopedLockImp>(imp);
}

ScopedLock::~ScopedLock()
{
    delete m_Holder; // unlocks through the imp
}

bool ScopedLock::IsLocked() const
{
    return m_Imp->OwnsLock();
}
