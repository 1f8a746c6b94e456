#pragma once

#include "Utils/TryMutexImp.h"

#include <boost/thread/lock_types.hpp>

// The unique lock behind a ScopedTryLock; unlocks on destruction when it owns the mutex.
class ScopedTryLockImp
{
public:
    explicit ScopedTryLockImp(TryMutexImp& mutex) : m_Lock(mutex, boost::defer_lock) {}
    // One attempt without waiting; raises boost::lock_error when the lock owns the mutex already.
    bool TryLock() { return m_Lock.try_lock(); }
    bool OwnsLock() const { return m_Lock.owns_lock(); }

private:
    boost::unique_lock<boost::mutex> m_Lock;
};
