/*
 * Holds back mouse events and delivers them to the window in order, so that a press of both chord
 * buttons can suppress the single presses around it. Push notes a chord as it arrives and Flush
 * acts on that note. Delivery runs window code that may push, flush or destroy the queue, which is
 * what the flags guard against.
 */
#include "Gui/Windows/MouseEventQueue.h"

#include "Gui/Windows/EventWindow.h"

MouseEventQueue::MouseEventQueue(EventWindow* window) :
    m_Window(window),
    m_ChordSeen(false),
    m_Flushing(false),
    m_Clearing(false),
    m_DestroyedDuringFlush(nullptr)
{
}

MouseEventQueue::~MouseEventQueue()
{
    // Delivers what is left; when a handler destroys the queue during a flush, this call returns
    // at once and the flag below stops the outer loop.
    Flush();
    if (m_DestroyedDuringFlush != nullptr)
        *m_DestroyedDuringFlush = true;
}

void MouseEventQueue::Push(std::unique_ptr<QueuedMouseEvent> event)
{
    if (event->IsPressOf(QueuedMouseEvent::kChordButtons))
        m_ChordSeen = true;
    m_Events.push_back(std::move(event));
}

void MouseEventQueue::Flush()
{
    if (m_Flushing || m_Clearing)
        return;
    m_Flushing = true;
    // Lives on the stack, so it can still be read after a handler has destroyed this object.
    bool destroyed = false;
    m_DestroyedDuringFlush = &destroyed;
    while (!m_Events.empty())
    {
        // Taken off first: a handler must not meet it again.
        std::unique_ptr<QueuedMouseEvent> event = std::move(m_Events.front());
        m_Events.pop_front();
        // The chord may have been queued later than the press: left press, chord press, right
        // press delivers the chord alone.
        const bool partOfChord =
            m_ChordSeen && (event->IsPressOf(EventWindow::MOUSE_LEFT) || event->IsPressOf(EventWindow::MOUSE_RIGHT));
        if (partOfChord)
            continue;
        event->DeliverTo(m_Window);
        // The members are gone by now, so nothing below may run.
        if (destroyed)
            return;
    }
    m_DestroyedDuringFlush = nullptr;
    // Forgets the chord too, so it does not swallow single presses of the next batch.
    Clear();
    m_Flushing = false;
}

void MouseEventQueue::Clear()
{
    if (m_Clearing)
        return;
    m_Clearing = true;
    m_Events.clear();
    m_ChordSeen = false;
    m_Clearing = false;
}
