// EventWindow's menu operation, kept beside the menus it takes.
#include "Gui/Controls/GuiMenu.h"
#include "Gui/Windows/EventWindow.h"

void EventWindow::SetMenu(GuiMenu* menu)
{
    if (menu)
        menu->SetWindow(this);
}
