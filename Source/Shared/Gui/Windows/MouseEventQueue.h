// MouseEventQueue: the mouse events a window receives while it waits to see whether a
// left or right press becomes a chord (both held). Flushing delivers them in order,
// except the single presses of a chord once a chord press was queued.
//
// A handler called during a flush may end the flush's owner: the queue may be
// destroyed under the flush (the flush then stops at once), and a flush or clear
// started during a flush does nothing. GUI thread only.
#pragma once

#include "Gui/Windows/QueuedMouseEvent.h"
#include "Utils/NonCopyable.h"

#include <deque>
#include <memory>

class EventWindow;

class MouseEventQueue : public NonCopyable
{
public:
    explicit MouseEventQueue(EventWindow* window);
    // Flushes what is queued (nothing when a flush runs), then frees the rest.
    ~MouseEventQueue();

    void Push(std::unique_ptr<QueuedMouseEvent> event);
    // Delivers and frees every queued event, first in first out.
    void Flush();
    // Frees every queued event without delivering it.
    void Clear();

    bool IsFlushing() const { return m_Flushing; }
    bool IsEmpty() const { return m_Events.empty(); }

private:
    std::deque<std::unique_ptr<QueuedMouseEvent>> m_Events;
    EventWindow* m_Window;
    bool m_ChordSeen;
    bool m_Flushing;
    bool m_Clearing;
    // Set by the destructor when it runs under a flush.
    bool* m_DestroyedDuringFlush;
};
