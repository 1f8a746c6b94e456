// The Qt side of GuiTimer: a QBasicTimer whose ticks this object receives.
#pragma once

#include "Utils/TOwnedPtr.h"

#include <QBasicTimer>
#include <QObject>
#include <vector>

class GuiTimer;
class TimerCallback;

class GuiTimerImp : public QObject
{
public:
    enum State
    {
        TIMER_IDLE = 0,           // ticking, no tick being handled
        TIMER_DISPATCHING = 1,    // the callbacks of a tick are being called
        TIMER_DELETE_PENDING = 2, // destroyed during a tick: freed when it ends
        TIMER_DETACHED = 3,       // the handle is gone and the timer stopped
        TIMER_DESTROYED = 4,      // set by the destructor once stopped
    };

    GuiTimerImp(GuiTimer* owner, int intervalMilliseconds);
    ~GuiTimerImp() override;

    State GetState() const { return m_State; }
    void SetState(State state) { m_State = state; }
    void AddCallback(TimerCallback* callback);
    void RemoveCallback(TimerCallback* callback);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // Frees the handle and lets Qt delete this object once the tick is over.
    void Detach();

    State m_State;
    GuiTimer* m_Owner;
    TOwnedPtr<QBasicTimer> m_Timer;
    std::vector<TimerCallback*> m_Callbacks;
};
