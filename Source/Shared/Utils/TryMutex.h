#pragma once

class DeleterHelperBase;
class TryMutexImp;

// A non-recursive mutex. Creation failure raises boost::thread_resource_error,
// locking failure boost::lock_error.
class TryMutex
{
public:
    TryMutex();
    ~TryMutex();
    TryMutex(const TryMutex&) = delete;
    TryMutex& operator=(const TryMutex&) = delete;

    void Lock();
    void Unlock();

    TryMutexImp& GetImp() const { return *m_Imp; }

private:
    TryMutexImp* m_Imp = nullptr;
    DeleterHelperBase* m_Holder = nullptr;
};
