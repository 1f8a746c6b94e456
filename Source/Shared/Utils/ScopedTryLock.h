#pragma once

class DeleterHelperBase;
class TryMutex;
class ScopedTryLockImp;

// Tries to lock a TryMutex without waiting; unlocks on destruction when TryLock succeeded.
class ScopedTryLock
{
public:
    explicit ScopedTryLock(TryMutex& mutex);
    ~ScopedTryLock();
    ScopedTryLock(const ScopedTryLock&) = delete;
    ScopedTryLock& operator=(const ScopedTryLock&) = delete;

    // Raises boost::lock_error when this guard holds the mutex already.
    bool TryLock();
    bool IsLocked() const;

private:
    TryMutex& m_LockedMutex;
    ScopedTryLockImp* m_Imp = nullptr;
    DeleterHelperBase* m_Holder = nullptr;
};
