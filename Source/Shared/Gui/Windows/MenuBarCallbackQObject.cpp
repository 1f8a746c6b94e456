/*
 * Connects the signals of a menu bar or a menu to its own slots, which pass the actions on to the
 * receiver. The receiver is held as a plain pointer and used at each signal, so it must stay alive
 * as long as signals can arrive.
 */
#include "Gui/Windows/MenuBarCallbackQObject.h"

#include "Gui/Windows/MenuBarCallbackReceiver.h"

#include <QMenu>
#include <QMenuBar>

MenuBarCallbackQObject::MenuBarCallbackQObject(MenuBarCallbackReceiver* receiver, QObject* menu) : m_Receiver(receiver)
{
    // QMenuBar and QMenu share no base with these signals, so each needs its own cast and
    // connections. An object of another class, or null, fails both casts and leaves the bridge
    // unconnected.
    if (auto* bar = qobject_cast<QMenuBar*>(menu))
    {
        connect(bar, &QMenuBar::triggered, this, &MenuBarCallbackQObject::triggered);
        connect(bar, &QMenuBar::hovered, this, &MenuBarCallbackQObject::hovered);
    }
    else if (auto* list = qobject_cast<QMenu*>(menu))
    {
        connect(list, &QMenu::triggered, this, &MenuBarCallbackQObject::triggered);
        connect(list, &QMenu::hovered, this, &MenuBarCallbackQObject::hovered);
    }
}

void MenuBarCallbackQObject::triggered(QAction* action)
{
    if (m_Receiver != nullptr && action != nullptr)
        m_Receiver->OnActionTriggered(action);
}

void MenuBarCallbackQObject::hovered(QAction* action)
{
    if (m_Receiver != nullptr && action != nullptr)
        m_Receiver->OnActionHovered(action);
}
