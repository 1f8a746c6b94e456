/*
 * Receives the ticks of a QBasicTimer and calls the callbacks in order, with m_State guarding the
 * tick. A tick takes it from idle to dispatching and back; if GuiTimer::Destroy has marked it
 * delete-pending meanwhile, the tick ends in Detach, which frees the handle and schedules this
 * object's own deletion.
 */
#include "Gui/Windows/GuiTimerImp.h"

#include "Gui/Windows/GuiTimer.h"
#include "Gui/Windows/TimerCallback.h"

#include <QTimerEvent>
#include <algorithm>

GuiTimerImp::GuiTimerImp(GuiTimer* owner, int intervalMilliseconds) :
    m_State(TIMER_IDLE),
    m_Owner(owner),
    m_Timer(new QBasicTimer())
{
    // Qt refuses a negative interval with a warning; such a timer just never ticks.
    if (intervalMilliseconds >= 0)
        m_Timer.Get()->start(intervalMilliseconds, this);
}

GuiTimerImp::~GuiTimerImp()
{
    m_Owner = nullptr;
    m_State = TIMER_DETACHED;
    m_Timer.Get()->stop();
    m_State = TIMER_DESTROYED;
    m_Callbacks.clear();
    m_Timer.Reset(nullptr);
}

void GuiTimerImp::AddCallback(TimerCallback* callback)
{
    m_Callbacks.push_back(callback);
}

void GuiTimerImp::RemoveCallback(TimerCallback* callback)
{
    const auto found = std::find(m_Callbacks.begin(), m_Callbacks.end(), callback);
    if (found != m_Callbacks.end())
        m_Callbacks.erase(found);
}

void GuiTimerImp::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_Timer.Get()->timerId())
    {
        QObject::timerEvent(event);
        return;
    }
    if (m_State != TIMER_IDLE || !m_Owner)
        return;
    // Set before the first callback, so that a Destroy from within one is put off instead of
    // freeing the list under the loop.
    m_State = TIMER_DISPATCHING;
    // By position, the length read anew: callbacks may add and remove callbacks.
    for (size_t i = 0; i < m_Callbacks.size(); ++i)
        if (TimerCallback* callback = m_Callbacks[i])
            callback->OnTimer(m_Owner);
    if (m_State == TIMER_DISPATCHING)
        m_State = TIMER_IDLE;
    else if (m_State == TIMER_DELETE_PENDING)
        Detach();
}

void GuiTimerImp::Detach()
{
    GuiTimer* owner = m_Owner;
    // Given up before the delete, so that ~GuiTimer does not free this object while its timerEvent
    // still runs; deleteLater does so from the event loop.
    owner->m_Imp.Release();
    delete owner;
    m_Owner = nullptr;
    m_State = TIMER_DETACHED;
    m_Timer.Get()->stop();
    deleteLater();
}
