#pragma once

class DeleterHelperBase;
class TryMutex;
class ScopedLockImp;

// Locks a TryMutex for the guard's lifetime, waiting as long as needed.
class ScopedLock
{
public:
    explicit ScopedLock(TryMutex& mutex);
    ~ScopedLock();
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    bool IsLocked() const;

private:
    TryMutex& m_LockedMutex;
    ScopedLockImp* m_Imp = nullptr;
    DeleterHelperBase* m_Holder = nullptr;
};
