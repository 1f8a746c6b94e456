// GuiPopupMenuImp: the state behind a GuiPopupMenu (its QMenu, bridge, custom items,
// owner, window-action manager and sub-menus) and the MenuOwner that passes the menu's
// commands on to the pop-up's owner.
#pragma once

#include "Gui/Controls/MenuOwner.h"
#include "Utils/KelString.h"
#include "Utils/TOwnedPtr.h"

#include <QPointer>
#include <vector>

class CustomPopupMenuItemDataMap;
class GuiPopupMenu;
class PopupMenuCallbackQObject;
class QAction;
class QMenu;
class WindowActionManager;

class GuiPopupMenuImp : public MenuOwner
{
public:
    // ownsMenu: a parentless menu made for the pop-up, deleted with it.
    GuiPopupMenuImp(GuiPopupMenu* outer, MenuOwner* owner, QMenu* menu, WindowActionManager* manager, bool ownsMenu);
    ~GuiPopupMenuImp() override;

    bool OnMenuCommand(GuiMenu* menu, int id) override;
    bool DefersMenuCommands() override { return m_Defer; }
    bool IgnoresMenuActions(QAction*) override { return m_Ignore; }

    // A chosen action: a custom item runs its own menu's handler, any other entry
    // becomes OnMenuCommand with the id of its object name.
    void PerformAction(QAction* action);

    QMenu* GetMenu() const { return m_Menu.data(); }
    // The first entry with the id and its position; null and -1 when none.
    QAction* FindActionById(int id, int* position = nullptr) const;
    QAction* ActionAt(int position) const;
    // Moves a just appended entry to the position (negative or past the end: stays).
    void MoveToPosition(QAction* action, int position);
    // Takes the entry out of the menu and deletes it unless a window action shares it.
    void RemoveAction(QAction* action);
    // The pop-up of this tree (this one first, then the sub-menus depth first) whose
    // menu holds the action; null when none.
    GuiPopupMenuImp* FindImpWithAction(const QAction* action);

    CustomPopupMenuItemDataMap* GetCustomItems() const { return m_CustomItems.Get(); }
    PopupMenuCallbackQObject* GetBridge() const { return m_Bridge.Get(); }
    GuiPopupMenu* GetOuter() const { return m_Outer; }
    MenuOwner* GetOwner() const { return m_Owner; }
    WindowActionManager* GetManager() const { return m_Manager; }

    Kel::String m_Name;
    std::vector<GuiPopupMenu*> m_SubMenus;
    bool m_Defer = true;
    bool m_Ignore = false;

private:
    QPointer<QMenu> m_Menu;
    TOwnedPtr<CustomPopupMenuItemDataMap> m_CustomItems;
    TOwnedPtr<PopupMenuCallbackQObject> m_Bridge;
    GuiPopupMenu* m_Outer;
    MenuOwner* m_Owner;
    WindowActionManager* m_Manager;
    bool m_OwnsMenu;
};
