#pragma once

#include "Utils/AnsiString.h"
#include "Utils/NonCopyable.h"
#include "Utils/TDeleterHelper.h"

#include <cstdint>

class ITimerThread;
class TimerThreadCallback;

// Calls a callback every period on a thread of its own. The first tick comes one
// period after Start; Stop returns at once (after a tick in progress), with no
// tick after it. A class that derives from both this and TimerThreadCallback
// calls Stop in its own destructor, before its callback part is gone.
class TimerThreadObject : public NonCopyable
{
public:
    static constexpr int kThreadPriority = 3;

    // The callback may be null.
    TimerThreadObject(TimerThreadCallback* callback, int periodMs);
    virtual ~TimerThreadObject();

    // False when it already runs.
    bool Start(const AnsiString& threadName);
    bool Stop();
    // Milliseconds since the last Start.
    int64_t GetElapsedTime() const;

    // The priority is fixed: reading gives kThreadPriority, setting changes nothing.
    int GetThreadPriority() const;
    bool SetThreadPriority(int priority);

private:
    ITimerThread* m_Timer;
    TDeleterHelper<ITimerThread>* m_Holder;
};
