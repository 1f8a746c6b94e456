#pragma once

#include <cstdint>

class TimerThreadObject;

// Called on the timer's own thread at every tick: take your own locks, and never
// stop the ticking timer from here (Stop waits for this very thread).
class TimerThreadCallback
{
public:
    virtual ~TimerThreadCallback() {}
    virtual void OnTimerThreadTick(TimerThreadObject& timer, int64_t elapsedMilliseconds) = 0;
};
