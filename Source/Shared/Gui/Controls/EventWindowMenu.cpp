// EventWindow's menu operation, kept beside the menus it takes. Until the controls
// offer menus, handing a menu to a window does nothing.
#include "Gui/Windows/EventWindow.h"

void EventWindow::SetMenu(GuiMenu*)
{
}
