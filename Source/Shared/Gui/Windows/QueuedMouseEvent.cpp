/*
 * Keeps the data of one mouse event by value and later turns its kind into a call of the matching
 * window handler.
 */
#include "Gui/Windows/QueuedMouseEvent.h"

#include "Gui/Windows/EventWindow.h"

QueuedMouseEvent::QueuedMouseEvent(int kind, int button, const HotKeyCode& modifiers, int x, int y) :
    m_Kind(kind),
    m_Button(button),
    m_Modifiers(modifiers),
    m_X(x),
    m_Y(y)
{
}

bool QueuedMouseEvent::DeliverTo(EventWindow* window) const
{
    switch (m_Kind)
    {
        case PRESS:
            window->OnMouseDown(m_Button == kChordButtons ? EventWindow::MOUSE_MIDDLE : m_Button, m_Modifiers, m_X,
                                m_Y);
            // The window is not touched once its handler has run.
            return false;
        case RELEASE: window->OnMouseUp(m_Button, m_Modifiers, m_X, m_Y); return false;
        case DOUBLE_CLICK:
            // The window is asked at delivery, so for a queued event its answer at that moment
            // counts.
            if (window->WantsDoubleClicks())
            {
                window->OnMouseDoubleClick(m_Button, m_Modifiers, m_X, m_Y);
                return false;
            }
            window->OnMouseDown(m_Button, m_Modifiers, m_X, m_Y);
            return true;
        case MOVE: window->OnMouseMove(m_Button, m_Modifiers, m_X, m_Y); return false;
        // An unknown kind reaches no handler but still counts as consumed.
        default: return true;
    }
}
