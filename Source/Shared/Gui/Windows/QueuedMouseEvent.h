// QueuedMouseEvent: one mouse event as the framework sees it (kind, button bits,
// modifiers, position in the window's widget), ready to be delivered to a window at
// once or later from the chord-click queue.
#pragma once

#include "Gui/Drawing/HotKeyCode.h"

class EventWindow;

class QueuedMouseEvent
{
public:
    enum Kind
    {
        PRESS = 0,
        RELEASE = 1,
        DOUBLE_CLICK = 2,
        MOVE = 3,
    };
    // Left and right held together.
    static constexpr int kChordButtons = 5;

    QueuedMouseEvent(int kind, int button, const HotKeyCode& modifiers, int x, int y);

    int GetKind() const { return m_Kind; }
    int GetButton() const { return m_Button; }
    bool IsPressOf(int button) const { return m_Kind == PRESS && m_Button == button; }

    // Calls the window's handler; true when the event was consumed (a double click
    // the window does not want, delivered as a press). A chord press arrives as a
    // middle-button press. The window may be gone when this returns.
    bool DeliverTo(EventWindow* window) const;

private:
    int m_Kind;
    int m_Button;
    HotKeyCode m_Modifiers;
    int m_X;
    int m_Y;
};
