/*
 * Carries a chosen menu item from Qt's signal to the popup. triggered notes the action in
 * m_Pending and, for a deferring owner, posts an event to this object; event or the destructor
 * then performs it through PerformAction.
 */
#include "Gui/Controls/PopupMenuCallbackQObject.h"

#include "Gui/Controls/GuiPopupMenuImp.h"
#include "Gui/Controls/PerformQActionEvent.h"

#include <QCoreApplication>
#include <QMenu>

QEvent::Type GetPerformQActionEventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType(-1));
    return type;
}

PopupMenuCallbackQObject::PopupMenuCallbackQObject(GuiPopupMenuImp* popup, QMenu* menu) : m_Popup(popup)
{
    // QMenu passes a submenu's signals up to its parent menu, so connecting submenus as well would
    // report one choice twice.
    if (menu && !qobject_cast<QMenu*>(menu->parent()))
    {
        connect(menu, &QMenu::triggered, this, &PopupMenuCallbackQObject::triggered);
        connect(menu, &QMenu::hovered, this, &PopupMenuCallbackQObject::hovered);
    }
}

PopupMenuCallbackQObject::~PopupMenuCallbackQObject()
{
    // Qt discards events posted to an object that is destroyed, so a choice still waiting is
    // performed here.
    if (QAction* pending = m_Pending.data())
        PerformAction(pending);
}

void PopupMenuCallbackQObject::triggered(QAction* action)
{
    if (!action || m_Popup->IgnoresMenuActions(action))
        return;
    if (m_Popup->DefersMenuCommands())
        QCoreApplication::postEvent(this, new PerformQActionEvent(action));
    // postEvent returns before the event is delivered, so m_Pending is set by the time
    // PerformAction clears it.
    m_Pending = action;
}

void PopupMenuCallbackQObject::hovered(QAction*)
{
}

bool PopupMenuCallbackQObject::event(QEvent* event)
{
    if (event->type() != GetPerformQActionEventType())
        return QObject::event(event);
    if (QAction* action = static_cast<PerformQActionEvent*>(event)->GetAction())
        PerformAction(action);
    return true;
}

void PopupMenuCallbackQObject::PerformAction(QAction* action)
{
    // Cleared first: the owner may destroy the menu, and with it this bridge.
    m_Pending = nullptr;
    m_Popup->PerformAction(action);
}
