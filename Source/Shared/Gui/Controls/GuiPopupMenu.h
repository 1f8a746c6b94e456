// GuiPopupMenu: one QMenu seen through framework types. Its entries are items (a
// QAction whose object name is the command id in decimal), separators, sub-menu
// entries (the sub-menu's menu action, named and titled with the sub-menu's title;
// every sub-menu is a GuiPopupMenu of its own, owned by this one) and custom items
// (CustomPopupMenuItem.h). A chosen entry reaches the owner as MenuOwner::OnMenuCommand
// with a null menu and the id, by default from the event loop once the menu has closed
// (PopupMenuCallbackQObject). An item may be a window action's shared QAction
// (WindowActionManager), which the menu shows but never deletes.
//
// Positions count every entry from 0 in Qt's order; -1 (or any negative position)
// appends. Id operations act on the first entry of this menu (not its sub-menus) with
// the id; an id no entry has does nothing and answers false, -1 or an empty text. Once
// Qt has deleted the QMenu every operation does nothing. GUI thread only.
#pragma once

#include "Gui/Controls/GuiMenuHandle.h"
#include "Utils/KelString.h"
#include "Utils/NonCopyable.h"
#include "Utils/TOwnedPtr.h"

#include <vector>

class CustomPopupMenuItemData;
class CustomPopupMenuItemHandler;
class GuiPopupMenuImp;
class HotKeyCode;
class MenuOwner;
class WindowActionManager;

class GuiPopupMenu : public NonCopyable
{
public:
    // Over an existing menu, which stays its Qt parent's. owner, manager: not owned,
    // null allowed.
    GuiPopupMenu(MenuOwner* owner, const GuiMenuHandle& menu, WindowActionManager* manager);
    // Makes a parentless QMenu with the title, deleted with the pop-up.
    GuiPopupMenu(MenuOwner* owner, const Kel::String& title, WindowActionManager* manager);
    // Performs a pending choice first (with the custom items still there).
    ~GuiPopupMenu();

    // role: a QAction::MenuRole value; with a window-action manager, role 4 (about)
    // asks its secondary manager.
    void AddItem(const Kel::String& text, int id, int position = -1, int role = 0);
    // Appends, then orders every entry by its text; the item's new position.
    int AddItemSorted(const Kel::String& text, int id, int role = 0);
    void AddSeparator(int position = -1);
    // The new sub-menu, owned by this pop-up; null without menu.
    GuiPopupMenu* AddSubMenu(MenuOwner* owner, const Kel::String& title, int position = -1);
    // Appends the item; the menu takes the data. handler: not owned.
    void AddCustomItem(CustomPopupMenuItemData* data, CustomPopupMenuItemHandler* handler, const Kel::String& text);

    bool HasItem(int id);
    int GetItemPosition(int id);
    Kel::String GetItemText(int id);
    void SetItemText(int id, const Kel::String& text);
    bool IsItemEnabled(int id);
    void SetItemEnabled(int id, bool enabled);
    bool IsItemChecked(int id);
    // Makes the item checkable first.
    void SetItemChecked(int id, bool checked);
    void SetItemShortcut(int id, const HotKeyCode& key);
    // style: a QFont::Style value.
    void SetItemFont(int id, const Kel::String& family, int pointSize, bool bold, int style);
    // Deletes the entry's action unless it is a window action's; false when absent.
    bool RemoveItem(int id);
    // A custom item takes its entry in the map with it.
    void RemoveItemAt(int position);

    // 0 once the menu is gone.
    int GetItemCount();
    // -1 outside the entries; else the object name as a number (0 for separators,
    // custom items and names that are no number).
    int GetItemIdAt(int position);
    Kel::String GetItemTextAt(int position);
    // False when the menu is gone or the position does not exist.
    bool SetItemEnabledAt(int position, bool enabled);
    bool IsSeparatorAt(int position);
    // The sub-menu shown at the position; null for any other entry.
    GuiPopupMenu* GetSubMenuAt(int position);
    GuiPopupMenu* FindSubMenuByName(const Kel::String& name);
    // Enables the entry whose object name is the sub-menu's title.
    void SetSubMenuEnabled(GuiPopupMenu* subMenu, bool enabled);
    // Removes the sub-menu's entry and deletes the sub-menu when it is one of this
    // menu's. Always false.
    bool RemoveSubMenu(GuiPopupMenu* subMenu);
    // This menu when it has the id, else the first sub-menu, depth first; null.
    GuiPopupMenu* FindPopupWithItem(int id);

    // kind -1: all. Data objects stay the menu's.
    void GetCustomItemData(int kind, std::vector<CustomPopupMenuItemData*>& out);
    // The first action carrying the data, in a handle the caller owns; null when none.
    QActionHandle* FindActionForCustomItem(const CustomPopupMenuItemData* data);
    // Removes and deletes the items of the kind and their data; how many actions went.
    int RemoveCustomItemsOfKind(int kind);

    // Runs the menu at the mouse position until it closes. defer false: a choice is
    // only performed when the pop-up is destroyed. context: handed to the manager's
    // callback around the run.
    void Show(bool defer, void* context);
    // Empties the QMenu; the sub-menu list and custom items stay.
    void Clear();

    void SetName(const Kel::String& name);
    const Kel::String& GetName() const;
    // While set, choices are not performed.
    void SetIgnoreMenuActions(bool ignore);
    MenuOwner* GetOwner() const;
    const std::vector<GuiPopupMenu*>& GetSubMenus() const;
    GuiMenuHandle GetMenuHandle() const;
    GuiPopupMenuImp* GetImp() const { return m_Imp.Get(); }

private:
    TOwnedPtr<GuiPopupMenuImp> m_Imp;
};
