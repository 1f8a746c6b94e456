// MenuBarCallbackReceiver: what a MenuBarCallbackQObject reports a menu's actions to.
#pragma once

class QAction;

class MenuBarCallbackReceiver
{
public:
    virtual ~MenuBarCallbackReceiver() {}
    // Never null.
    virtual void OnActionTriggered(QAction* action) = 0;
    virtual void OnActionHovered(QAction* action) = 0;
};
