// WindowActionManagerCallback: what a window hears of its window actions, and of its
// pop-up menus that show them running (GuiPopupMenu::Show). Defaults do nothing.
#pragma once

class GuiPopupMenu;
class WindowAction;

class WindowActionManagerCallback
{
public:
    virtual ~WindowActionManagerCallback() {}
    // shownInMenu: the action is shown in at least one pop-up menu, which reports the
    // same choice as a menu command of its own.
    virtual void OnWindowAction(WindowAction*, int /*number*/, bool /*shownInMenu*/) {}
    virtual void OnPopupMenuAboutToShow(GuiPopupMenu*, void* /*context*/) {}
    virtual void OnPopupMenuClosed(GuiPopupMenu*, void* /*context*/) {}
};
