// GuiMenuBarImp: the top-level menus of a GuiMenu, over a QMenuBar (the bar shape) or
// a single pop-up it does not own (the single pop-up shape, no QMenuBar). Every menu
// it makes has it as owner and passes its commands to the GuiMenu unchanged. In the
// bar shape it owns its top-level pop-ups, and a QMenuBar it made itself.
#pragma once

#include "Gui/Controls/MenuOwner.h"
#include "Utils/KelString.h"

#include <QMenuBar>
#include <QPointer>
#include <vector>

class GuiPopupMenu;
class IMenuBarSource;
class LocalisableMenuBar;
class LocalisablePopupMenu;
class QMenuBar;
class WindowActionManager;

class GuiMenuBarImp : public MenuOwner
{
public:
    // The bar shape: the source's bar, or a new parentless one.
    GuiMenuBarImp(GuiMenu* owner, IMenuBarSource* source);
    // The single pop-up shape.
    explicit GuiMenuBarImp(GuiPopupMenu* popup);
    ~GuiMenuBarImp() override;

    bool OnMenuCommand(GuiMenu* menu, int id) override;

    void SetOwner(GuiMenu* owner) { m_Owner = owner; }
    QMenuBar* GetQMenuBar() const { return m_Bar.data(); }
    int GetMenuCount() const { return static_cast<int>(m_Menus.size()); }
    // Null outside the menus.
    GuiPopupMenu* GetMenuAt(int index) const;
    void SetNoWheelMenus(bool on) { m_NoWheel = on; }

    // Null without a QMenuBar.
    GuiPopupMenu* AddMenu(const Kel::String& title, const Kel::String& name, WindowActionManager* manager);
    void FillMenu(GuiPopupMenu* popup, const LocalisablePopupMenu& resource, WindowActionManager* manager);
    GuiPopupMenu* AddMenuFromResource(const Kel::String& title, const Kel::String& name, int resourceId,
                                      WindowActionManager* manager);
    // The description stays the caller's; null does nothing.
    void AddMenusFromResource(const LocalisableMenuBar* bar, WindowActionManager* manager);

    // Depth first through each top-level menu in order; null when none holds the id.
    GuiPopupMenu* FindPopupWithItem(int id) const;
    // The pop-up whose sub-menus hold the target; null for top-level menus.
    GuiPopupMenu* FindParentMenu(const GuiPopupMenu* target) const;
    // False when no menu holds the id.
    bool SetItemEnabled(int id, bool enabled);
    bool SetItemChecked(int id, bool checked);
    // Enables the entry of the item's menu in its parent; false for a top-level menu.
    bool EnableSubMenuOfItem(int id, bool enable);

private:
    QPointer<QMenuBar> m_Bar;
    GuiMenu* m_Owner;
    std::vector<GuiPopupMenu*> m_Menus;
    bool m_NoWheel = false;
    bool m_OwnsBar = false;
    bool m_BarShape = false;
};
