#pragma once

#include "Utils/TryMutexImp.h"

#include <boost/thread/lock_types.hpp>

// The unique lock behind a ScopedLock; unlocks on destruction when it owns the mutex.
class ScopedLockImp
{
public:
    explicit ScopedLockImp(TryMutexImp& mutex) : m_Lock(mutex, boost::defer_lock) {}
    // Raises boost::lock_error when the lock owns the mutex already or locking fails.
    void Lock() { m_Lock.lock(); }
    bool OwnsLock() const { return m_Lock.owns_lock(); }

private:
    boost::unique_lock<boost::mutex> m_Lock;
};
