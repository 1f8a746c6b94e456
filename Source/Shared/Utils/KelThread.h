#pragma once

#include "Utils/AnsiString.h"
#include "Utils/NonCopyable.h"
#include "Utils/TDeleterHelper.h"

#include <pthread.h>

class KelThreadImpl;

// A named thread that runs the derived class's Run. Start it once; Stop asks it
// to end (IsStopRequested turns true) and waits until Run has returned.
// A derived class stops the thread in its own destructor: once it is destroyed,
// Run must no longer be running.
class KelThread : public NonCopyable
{
public:
    KelThread();
    virtual ~KelThread();

    // The thread's work.
    virtual void Run() = 0;
    // Starts the thread, naming it when the name is not empty. False when a thread
    // was started and not yet stopped (even if Run has returned).
    virtual bool Start(const AnsiString& name);
    // Asks the thread to end and joins it; nothing when none runs.
    virtual void Stop();

    // True while Stop waits for the thread: Run should return soon.
    bool IsStopRequested() const;

private:
    KelThreadImpl* m_Imp;
    TDeleterHelper<KelThreadImpl>* m_Holder;
};

// Names the calling thread (Linux keeps the first 15 characters).
void SetCurrentThreadName(const AnsiString& name);

// The calling thread's POSIX handle.
pthread_t GetCurrentThreadId();
