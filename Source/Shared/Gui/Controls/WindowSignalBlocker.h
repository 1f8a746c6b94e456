// Blocking the Qt signals of a window's widget, so that changes the program makes
// itself do not reach the control's callbacks.
#pragma once

#include "Utils/NonCopyable.h"

class GuiWindow;

// Blocks or unblocks the widget's signals; true when that changed their state, false
// (doing nothing) without widget or when they already were in the asked state.
bool SetWindowSignalsBlocked(GuiWindow* window, bool block);

// Blocks the window's signals while it lives. Only a blocker that blocked them
// unblocks them at its end, so a blocker inside another one (or made while the
// signals were blocked anyway) leaves them blocked.
class WindowSignalBlocker : public NonCopyable
{
public:
    explicit WindowSignalBlocker(GuiWindow* window);
    ~WindowSignalBlocker();

private:
    GuiWindow* m_Window;
    bool m_Changed;
};
