#include "Gui/Windows/MenuBarCallbackQObject.h"

#include "Gui/Windows/MenuBarCallbackReceiver.h"

MenuBarCallbackQObject::MenuBarCallbackQObject(MenuBarCallbackReceiver* receiver, QObject* menu) : m_Receiver(receiver)
{
    connect(menu, SIGNAL(triggered(QAction*)), this, SLOT(triggered(QAction*)));
    connect(menu, SIGNAL(hovered(QAction*)), this, SLOT(hovered(QAction*)));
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
