// GuiTimer: a repeating interval timer on the GUI thread that calls its callbacks in
// order at every tick. A callback may destroy the very timer that calls it: the
// deletion then waits until the tick's calls are over (the other callbacks of that
// tick still get the same, valid timer). A tick that falls due while a callback of an
// earlier tick still runs (a modal dialog's nested loop) is dropped, not queued.
// Callbacks are neither owned nor watched: remove one before destroying it.
#pragma once

#include "Utils/NonCopyable.h"
#include "Utils/TOwnedPtr.h"

class GuiTimerImp;
class TimerCallback;

class GuiTimer : public NonCopyable
{
public:
    // Made on the heap only, freed only with Destroy. An interval below 0 makes a timer
    // that never ticks; 0 ticks whenever the event loop has nothing else to do.
    static GuiTimer* Create(int intervalMilliseconds);
    explicit GuiTimer(int intervalMilliseconds);

    // Appends; the same callback twice is called twice per tick. Null is skipped at ticks.
    void AddCallback(TimerCallback* callback);
    // Removes the first occurrence; nothing when absent.
    void RemoveCallback(TimerCallback* callback);

    // Frees the timer now, or at the end of its own tick when called from one. Null is
    // ignored; the pointer must not be used afterwards.
    static void Destroy(GuiTimer* timer);

private:
    friend class GuiTimerImp;
    ~GuiTimer();

    TOwnedPtr<GuiTimerImp> m_Imp;
};
