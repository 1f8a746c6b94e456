// GuiMenu: the menu model a window offers to application code. Items are added,
// found, enabled, checked, renamed and removed by command id; whole menus are built
// from menu resources (LocalisableMenuBar); every chosen item reaches the owner once as
// MenuOwner::OnMenuCommand with this menu and the item's id. Two shapes:
//  - a menu bar: a QMenuBar holding top-level menus, each a GuiPopupMenu;
//  - a single pop-up: one GuiPopupMenu and no QMenuBar (the wrappers GetSubMenu makes).
//
// "Single-menu" means the bar holds no menu or exactly one. Position operations and
// the other single-menu operations work on the first menu; in a bar of two or more
// menus they do nothing and answer -1, 0, false or an empty text. Ids no menu holds do
// nothing and answer false, -1 or an empty text.
//
// Destroying the menu stops its commands at once: a choice still pending in one of its
// pop-ups never reaches the owner, which may be a window being destroyed. GUI thread
// only.
#pragma once

#include "Gui/Controls/MenuOwner.h"
#include "Utils/KelString.h"
#include "Utils/NonCopyable.h"
#include "Utils/TOwnedPtr.h"

#include <map>
#include <vector>

class CustomPopupMenuItemData;
class CustomPopupMenuItemHandler;
class EventWindow;
class GuiMenuBar;
class GuiMenuBarImp;
class GuiPopupMenu;
class HotKeyCode;
class IMenuBarSource;
class LocalisableMenuBar;
class QActionHandle;
class WindowActionManager;

class GuiMenu : public NonCopyable, public MenuOwner
{
public:
    // The bar shape. owner, source: not owned, null allowed; a null source or bar
    // gives a new parentless QMenuBar, deleted with the menu.
    GuiMenu(MenuOwner* owner, IMenuBarSource* source);
    // The single pop-up shape over a pop-up it does not own; no owner until SetOwner.
    explicit GuiMenu(GuiPopupMenu* popup);
    ~GuiMenu() override;

    bool OnMenuCommand(GuiMenu* menu, int id) override;
    virtual void EnableItem(int id);
    virtual void DisableItem(int id);
    virtual void CheckItem(int id);
    virtual void UncheckItem(int id);
    // Single-menu: the first menu itself (not its sub-menus); else anywhere in the bar.
    virtual bool HasItem(int id);
    virtual void SetItemText(int id, const Kel::String& text);
    virtual void SetItemTextAt(int position, const Kel::String& text);
    // False when HasItem is; remove wins over enable.
    virtual bool EnableOrRemoveItem(int id, bool enable, bool remove);

    bool RemoveItem(int id);
    // Makes an untitled top-level menu when the bar has none (null in the single pop-up
    // shape without pop-up).
    GuiPopupMenu* GetFirstMenu();
    bool IsSingleMenu() const;
    // Single-menu: the first menu's entries; else the number of top-level menus.
    int GetItemCount();
    void AppendItem(int id, const Kel::String& text, int role = 0);
    void InsertItem(int position, int id, const Kel::String& text, int role = 0);
    int InsertItemSorted(int id, const Kel::String& text, int role = 0);
    void AppendSeparator();
    void InsertSeparator(int position);
    void AddCustomItem(CustomPopupMenuItemData* data, CustomPopupMenuItemHandler* handler, const Kel::String& text);
    void SetItemShortcut(int id, const HotKeyCode& key);
    void SetItemFont(int id, const Kel::String& family, int pointSize, bool bold, int style);
    bool EnableItemAt(int position);
    bool DisableItemAt(int position);
    bool IsItemEnabled(int id);
    Kel::String GetItemText(int id);
    int GetItemPosition(int id);
    int GetItemIdAt(int position);
    Kel::String GetItemTextAt(int position);
    int FindItemPositionByText(const Kel::String& text);
    void RemoveItemAt(int position);
    void RemoveItemByText(const Kel::String& text);
    bool IsSeparatorAt(int position);
    int RemoveCustomItemsOfKind(int kind);
    void GetCustomItemData(int kind, std::vector<CustomPopupMenuItemData*>& out);
    // The caller owns the handle.
    QActionHandle* FindActionForCustomItem(const CustomPopupMenuItemData* data);
    void Clear();
    void Show(void* context);
    void ShowDeferred(void* context);

    // A single pop-up GuiMenu over the sub-menu (fromBar: the top-level menu) at the
    // index, kept in this menu's cache; null when there is none. Wrappers of sub-menus
    // that are gone are deleted once the count shrinks.
    GuiMenu* GetSubMenu(int index, bool fromBar);
    GuiPopupMenu* GetPopupAt(int index, bool fromBar);
    void ShowSubMenu(int index, bool fromBar);
    // The first position after the argument holding a sub-menu; -1 when none.
    int FindNextSubMenuPosition(int after);
    // A cached wrapper over the pop-up, searched through the caches; null when none.
    GuiMenu* FindMenuForPopup(GuiPopupMenu* popup);
    GuiPopupMenu* FindPopupWithItem(int id);
    bool EnableSubMenuOfItem(int id, bool enable);
    // A new top-level menu filled from the first pop-up of the resource (empty when no
    // provider knows the id); null in the single pop-up shape.
    GuiPopupMenu* AddMenuFromResource(const Kel::String& title, const Kel::String& name, int resourceId,
                                      WindowActionManager* manager);
    // One top-level menu per pop-up of the description, which stays the caller's.
    void AddMenusFromResource(const LocalisableMenuBar* bar, WindowActionManager* manager);
    // New top-level menus take every wheel event while they exist.
    void SetNoWheelMenus(bool on);
    void SetOwner(MenuOwner* owner);
    MenuOwner* GetOwner() const { return m_Owner; }
    GuiMenuBar* GetMenuBar() const { return m_Bar.Get(); }
    // Kept for windows that hand themselves over; has no effect.
    void SetWindow(EventWindow*) {}

private:
    GuiMenuBarImp* Bar() const;
    // The first menu when single-menu, else null.
    GuiPopupMenu* SingleMenu();

    TOwnedPtr<GuiMenuBar> m_Bar;
    std::map<GuiPopupMenu*, GuiMenu*> m_SubMenuCache;
    MenuOwner* m_Owner;
    int m_LastItemCount = 0;
};

// Nothing on this system: it has no character-palette menu item to take away.
void DisableCharacterPaletteMenuItem();
