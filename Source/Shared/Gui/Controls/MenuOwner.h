// MenuOwner: where a menu delivers the command id of a chosen item, and how it wants
// them delivered.
#pragma once

class GuiMenu;
class QAction;

class MenuOwner
{
public:
    virtual ~MenuOwner() {}
    // True when the command was handled.
    virtual bool OnMenuCommand(GuiMenu*, int) { return false; }
    virtual void Reserved3() {}
    // True: a chosen item is performed after the menu has closed.
    virtual bool DefersMenuCommands() { return true; }
    // True: the action's choice is not a command of this owner.
    virtual bool IgnoresMenuActions(QAction*) { return false; }
    virtual int Reserved6() { return 0; }
};
