#include "Utils/TryMutex.h"

#include "Utils/TDeleterHelper.h"
#include "Utils/TryMutexImp.h"

TryMutex::TryMutex()
{
    TDeleterHelper<TryMutexImp>* holder = new TDeleterHelper<TryMutexImp>;
    m_Holder = holder;
    try
    {
        m_Imp = new TryMutexImp; // raises boost::thread_resource_error when the mutex cannot be made
    }
    catch (...)
    {
        delete m_Holder;
        throw;
    }
    holder->ResetObject(m_Imp);
}

TryMutex::~TryMutex()
{
    delete m_Holder;
}

void TryMutex::Lock()
{
    m_Imp->lock();
}

void TryMutex::Unlock()
{
    m_Imp->unlock();
}
