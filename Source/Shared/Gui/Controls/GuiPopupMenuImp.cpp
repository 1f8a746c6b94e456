/*
 * Runs a pop-up menu over a QMenu that Qt may delete first, so the guarded menu pointer is checked
 * before use. A chosen action enters through PerformAction, which either invokes a custom item in
 * the map of the menu that holds it or turns the action's object name into an id for the owner.
 * FindActionById searches by that same object name, while positions count the QMenu's current
 * actions. The destructor takes things down in a fixed order, because a choice may still be
 * pending in the bridge.
 */
#include "Gui/Controls/GuiPopupMenuImp.h"

#include "Gui/Controls/CustomPopupMenuItem.h"
#include "Gui/Controls/CustomPopupMenuItemDataMap.h"
#include "Gui/Controls/GuiPopupMenu.h"
#include "Gui/Controls/PopupMenuCallbackQObject.h"
#include "Gui/Controls/QMenuNoMouseWheel.h"
#include "Gui/Controls/WindowAction.h"
#include "Gui/Controls/WindowQAction.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <QMenu>

GuiPopupMenuImp::GuiPopupMenuImp(GuiPopupMenu* outer, MenuOwner* owner, QMenu* menu, WindowActionManager* manager,
                                 bool ownsMenu) :
    m_Menu(menu),
    m_CustomItems(new CustomPopupMenuItemDataMap()),
    m_Bridge(nullptr),
    m_Outer(outer),
    m_Owner(owner),
    m_Manager(manager),
    m_OwnsMenu(ownsMenu)
{
    // Made in the body so that the bridge gets this object only after its members are set.
    m_Bridge.Reset(new PopupMenuCallbackQObject(this, menu));
}

GuiPopupMenuImp::~GuiPopupMenuImp()
{
    if (QMenu* menu = m_Menu.data())
    {
        // Window actions may be shared with other menus, so they are told to drop this pop-up
        // while the entries can still be listed.
        for (QAction* action : menu->actions())
            if (WindowAction* windowAction = GetWindowActionOfQAction(action))
                windowAction->RemoveMenu(m_Outer);
        if (QMenuNoMouseWheel* noWheel = qobject_cast<QMenuNoMouseWheel*>(menu))
            noWheel->RemoveApplicationFilter();
    }
    for (GuiPopupMenu* subMenu : m_SubMenus)
        delete subMenu;
    // A pending choice can walk this list through FindImpWithAction when the bridge goes; emptying
    // it keeps that walk off the deleted wrappers.
    m_SubMenus.clear();
    // The pending choice runs while the custom items are still there.
    m_Bridge.Reset(nullptr);
    m_CustomItems.Reset(nullptr);
    // A menu with a Qt parent is left to that parent.
    if (m_OwnsMenu && m_Menu && !m_Menu->parent())
        delete m_Menu.data();
}

bool GuiPopupMenuImp::OnMenuCommand(GuiMenu* menu, int id)
{
    return m_Owner ? m_Owner->OnMenuCommand(menu, id) : false;
}

void GuiPopupMenuImp::PerformAction(QAction* action)
{
    if (IsCustomPopupMenuItem(action))
    {
        // Keys restart at 1 in every menu: the item's own menu's map knows it.
        if (GuiPopupMenuImp* holder = FindImpWithAction(action))
            holder->GetCustomItems()->Invoke(action);
        return;
    }
    // The owner gets a null menu and tells commands apart by id alone: an entry named "42" arrives
    // as id 42.
    OnMenuCommand(nullptr, FromQString(action->objectName()).ToInt());
}

QAction* GuiPopupMenuImp::FindActionById(int id, int* position) const
{
    // Set before the first return, so that every failure leaves -1.
    if (position)
        *position = -1;
    if (!m_Menu)
        return nullptr;
    const QString name = QString::number(id);
    const QList<QAction*> actions = m_Menu->actions();
    for (int i = 0; i < actions.size(); ++i)
    {
        if (actions[i]->objectName() == name)
        {
            if (position)
                *position = i;
            return actions[i];
        }
    }
    return nullptr;
}

QAction* GuiPopupMenuImp::ActionAt(int position) const
{
    if (!m_Menu || position < 0)
        return nullptr;
    const QList<QAction*> actions = m_Menu->actions();
    return position < actions.size() ? actions[position] : nullptr;
}

void GuiPopupMenuImp::MoveToPosition(QAction* action, int position)
{
    if (!m_Menu || !action || position < 0)
        return;
    // The position counts the list with the action still in it, which suits an entry at the end:
    // with A, B, C, D, moving D to 1 finds B and gives A, D, B, C.
    QAction* before = ActionAt(position);
    if (!before || before == action)
        return;
    m_Menu->removeAction(action);
    m_Menu->insertAction(before, action);
}

void GuiPopupMenuImp::RemoveAction(QAction* action)
{
    if (!m_Menu || !action)
        return;
    // Qt only takes the action out of the list here; whether it is also deleted is decided below.
    m_Menu->removeAction(action);
    if (IsConnectedToWindowActionManager(action))
    {
        if (WindowAction* windowAction = GetWindowActionOfQAction(action))
            windowAction->RemoveMenu(m_Outer);
        return;
    }
    // A sub-menu's entry belongs to its menu; the menu goes with its wrapper.
    if (!action->menu())
        delete action;
}

GuiPopupMenuImp* GuiPopupMenuImp::FindImpWithAction(const QAction* action)
{
    if (m_Menu && m_Menu->actions().contains(const_cast<QAction*>(action)))
        return this;
    for (GuiPopupMenu* subMenu : m_SubMenus)
        if (GuiPopupMenuImp* found = subMenu->GetImp()->FindImpWithAction(action))
            return found;
    return nullptr;
}
