/*
 * Builds the top-level menus of a GuiMenu and finds items in them by id. Menus come from AddMenu,
 * directly or through the resource functions, and FillMenu then walks a description recursively,
 * so a nested pop-up becomes a sub-menu that also reports to this object. Its commands therefore
 * reach OnMenuCommand here whatever their depth, and go on to the GuiMenu. Operations by id first
 * ask FindPopupWithItem which pop-up holds the id, then act on that one alone.
 */
#include "Gui/Controls/GuiMenuBarImp.h"

#include "Gui/Controls/GuiMenu.h"
#include "Gui/Controls/GuiMenuBar.h"
#include "Gui/Controls/GuiPopupMenu.h"
#include "Gui/Controls/IMenuBarSource.h"
#include "Gui/Controls/QMenuNoMouseWheel.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/LocalisableMenuBar.h"
#include "Gui/Windows/ModuleRegistry.h"
#include "Utils/ResId.h"
#include "Utils/TextEncodings.h"

#include <QMenuBar>

namespace {

Kel::String FromResourceText(const AnsiString& utf8)
{
    Kel::String text;
    UTF8ToString(utf8, text);
    return text;
}

Kel::String FromResourceName(const AnsiString& name)
{
    return Kel::String(name.c_str(), -1);
}

} // namespace

GuiMenuBar::GuiMenuBar(GuiMenuBarImp* imp) : m_Imp(imp)
{
}

// Released here because the header only declares GuiMenuBarImp, and deleting it needs the complete
// type.
GuiMenuBar::~GuiMenuBar()
{
    m_Imp.Reset(nullptr);
}

GuiMenuBarImp::GuiMenuBarImp(GuiMenu* owner, IMenuBarSource* source) : m_Owner(owner)
{
    // No source and a source without a bar end alike; m_OwnsBar is set only for the bar made here,
    // so a source's bar is never deleted by this object.
    QMenuBar* bar = source ? source->GetMenuBar() : nullptr;
    if (!bar)
    {
        bar = new QMenuBar();
        m_OwnsBar = true;
    }
    m_Bar = bar;
    m_BarShape = true;
}

// m_BarShape stays false, which makes the destructor leave the pop-up alone, and m_Bar stays null,
// which makes AddMenu refuse. A null pop-up gives a menu count of 0.
GuiMenuBarImp::GuiMenuBarImp(GuiPopupMenu* popup) : m_Owner(nullptr)
{
    if (popup)
        m_Menus.push_back(popup);
}

GuiMenuBarImp::~GuiMenuBarImp()
{
    // The single pop-up is not this bar's.
    if (!m_BarShape)
        return;
    // The pop-ups go before the bar, since deleting a QMenuBar also deletes the QMenus parented to
    // it.
    for (GuiPopupMenu* popup : m_Menus)
        delete popup;
    m_Menus.clear();
    // m_Bar reads null when Qt has already deleted the bar, and a bar that was given a parent
    // since is left to that parent.
    if (m_OwnsBar && m_Bar && !m_Bar->parent())
        delete m_Bar.data();
}

bool GuiMenuBarImp::OnMenuCommand(GuiMenu* menu, int id)
{
    return m_Owner ? m_Owner->OnMenuCommand(menu, id) : false;
}

GuiPopupMenu* GuiMenuBarImp::GetMenuAt(int index) const
{
    return index >= 0 && index < GetMenuCount() ? m_Menus[index] : nullptr;
}

GuiPopupMenu* GuiMenuBarImp::AddMenu(const Kel::String& title, const Kel::String& name, WindowActionManager* manager)
{
    QMenuBar* bar = m_Bar.data();
    if (!bar)
        return nullptr;
    QMenu* menu = nullptr;
    if (m_NoWheel)
    {
        // Adding an existing QMenu does not make the bar its owner, so the bar is passed as
        // parent.
        menu = new QMenuNoMouseWheel(ToQString(title), bar);
        bar->addMenu(menu);
    }
    else
        menu = bar->addMenu(ToQString(title));
    GuiPopupMenu* popup = new GuiPopupMenu(this, GuiMenuHandle(menu), manager);
    popup->SetName(name);
    m_Menus.push_back(popup);
    return popup;
}

void GuiMenuBarImp::FillMenu(GuiPopupMenu* popup, const LocalisablePopupMenu& resource, WindowActionManager* manager)
{
    for (size_t i = 0; i < resource.GetItemCount(); ++i)
    {
        const LocalisableMenuItem* item = resource.GetItem(i);
        if (const LocalisablePopupMenu* sub = item->GetSubmenu())
        {
            GuiPopupMenu* subMenu = popup->AddSubMenu(this, FromResourceText(sub->GetTitle()), -1);
            // Null means the QMenu under popup is gone.
            if (!subMenu)
                continue;
            subMenu->SetName(FromResourceName(sub->GetName()));
            FillMenu(subMenu, *sub, manager);
        }
        else if (item->IsSeparator())
            popup->AddSeparator(-1);
        else
            popup->AddItem(FromResourceText(item->GetText()), item->GetCommandId(), -1, item->GetFlags());
    }
}

GuiPopupMenu* GuiMenuBarImp::AddMenuFromResource(const Kel::String& title, const Kel::String& name, int resourceId,
                                                 WindowActionManager* manager)
{
    // The menu is added before the resource is looked up, so an unknown id still leaves an empty
    // menu with the caller's title.
    GuiPopupMenu* popup = AddMenu(title, name, manager);
    if (!popup)
        return nullptr;
    TOwnedPtr<LocalisableMenuBar> description(GetMenuResource(ResId(resourceId)));
    if (description.Get() && description.Get()->GetPopupCount() > 0)
        FillMenu(popup, *description.Get()->GetPopup(0), manager);
    return popup;
}

void GuiMenuBarImp::AddMenusFromResource(const LocalisableMenuBar* bar, WindowActionManager* manager)
{
    if (!bar)
        return;
    for (size_t i = 0; i < bar->GetPopupCount(); ++i)
    {
        const LocalisablePopupMenu* resource = bar->GetPopup(i);
        GuiPopupMenu* popup =
            AddMenu(FromResourceText(resource->GetTitle()), FromResourceName(resource->GetName()), manager);
        if (!popup)
            return;
        FillMenu(popup, *resource, manager);
    }
}

// The first match wins: with id 5 in a sub-menu of the first menu and directly in the second, the
// first menu's sub-menu is returned.
GuiPopupMenu* GuiMenuBarImp::FindPopupWithItem(int id) const
{
    for (GuiPopupMenu* popup : m_Menus)
        if (GuiPopupMenu* found = popup->FindPopupWithItem(id))
            return found;
    return nullptr;
}

namespace {

// Answers the direct parent, not the top: for File > Recent > Older and target Older, the call on
// File descends into Recent, which finds Older among its own and returns itself.
GuiPopupMenu* FindParentIn(GuiPopupMenu* popup, const GuiPopupMenu* target)
{
    for (GuiPopupMenu* subMenu : popup->GetSubMenus())
    {
        if (subMenu == target)
            return popup;
        if (GuiPopupMenu* found = FindParentIn(subMenu, target))
            return found;
    }
    return nullptr;
}

} // namespace

GuiPopupMenu* GuiMenuBarImp::FindParentMenu(const GuiPopupMenu* target) const
{
    for (GuiPopupMenu* popup : m_Menus)
        if (GuiPopupMenu* found = FindParentIn(popup, target))
            return found;
    return nullptr;
}

bool GuiMenuBarImp::SetItemEnabled(int id, bool enabled)
{
    GuiPopupMenu* popup = FindPopupWithItem(id);
    if (popup)
        popup->SetItemEnabled(id, enabled);
    return popup != nullptr;
}

bool GuiMenuBarImp::SetItemChecked(int id, bool checked)
{
    GuiPopupMenu* popup = FindPopupWithItem(id);
    if (popup)
        popup->SetItemChecked(id, checked);
    return popup != nullptr;
}

// With id 7 in File > Recent, popup is Recent and parent is File, so the Recent entry in File
// changes and item 7 keeps its own state.
bool GuiMenuBarImp::EnableSubMenuOfItem(int id, bool enable)
{
    GuiPopupMenu* popup = FindPopupWithItem(id);
    GuiPopupMenu* parent = popup ? FindParentMenu(popup) : nullptr;
    if (!parent)
        return false;
    parent->SetSubMenuEnabled(popup, enable);
    return true;
}
