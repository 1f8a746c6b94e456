// EventWindow's cursor operations, kept beside the cursors they take. Until the
// controls offer cursors, a window sets none and reports none.
#include "Gui/Windows/EventWindow.h"

void EventWindow::SetCursor(const GuiCursor&)
{
}

GuiCursor* EventWindow::GetCursor()
{
    return nullptr;
}
