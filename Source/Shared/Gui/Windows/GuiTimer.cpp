/*
 * Forwards to GuiTimerImp and decides by its state how a timer is freed: at once when idle, else
 * when the running tick is over.
 */
#include "Gui/Windows/GuiTimer.h"

#include "Gui/Windows/GuiTimerImp.h"

GuiTimer* GuiTimer::Create(int intervalMilliseconds)
{
    return new GuiTimer(intervalMilliseconds);
}

GuiTimer::GuiTimer(int intervalMilliseconds) : m_Imp(new GuiTimerImp(this, intervalMilliseconds))
{
}

GuiTimer::~GuiTimer() = default;

void GuiTimer::AddCallback(TimerCallback* callback)
{
    if (GuiTimerImp* imp = m_Imp.Get())
        imp->AddCallback(callback);
}

void GuiTimer::RemoveCallback(TimerCallback* callback)
{
    if (GuiTimerImp* imp = m_Imp.Get())
        imp->RemoveCallback(callback);
}

void GuiTimer::Destroy(GuiTimer* timer)
{
    GuiTimerImp* imp = timer ? timer->m_Imp.Get() : nullptr;
    if (!imp)
        return;
    switch (imp->GetState())
    {
        case GuiTimerImp::TIMER_IDLE: delete timer; break;
        // GuiTimerImp::timerEvent finds this state after its callbacks and frees the timer then; a
        // second Destroy in the same tick changes nothing.
        case GuiTimerImp::TIMER_DISPATCHING: imp->SetState(GuiTimerImp::TIMER_DELETE_PENDING); break;
        default: break;
    }
}
