/*
 * Presents a menu bar or one pop-up through the same interface, by wrapping a GuiMenuBar in both
 * cases. With at most one menu, positions and counts mean the entries of that menu; with more,
 * calls either search the whole bar, use its first menu or decline, depending on the method. A
 * chosen command arrives in OnMenuCommand and is passed on to the owner. Submenus are handed out
 * as further GuiMenu objects, made on demand and owned by a cache keyed by pop-up.
 */
#include "Gui/Controls/GuiMenu.h"

#include "Gui/Controls/CustomPopupMenuItem.h"
#include "Gui/Controls/GuiMenuBar.h"
#include "Gui/Controls/GuiMenuBarImp.h"
#include "Gui/Controls/GuiPopupMenu.h"
#include "Gui/Windows/EventWindow.h"

#include <algorithm>
#include <set>

// The bar reports to this object and not to the owner directly, so the owner can be changed or
// dropped without touching the bar.
GuiMenu::GuiMenu(MenuOwner* owner, IMenuBarSource* source) : m_Bar(nullptr), m_Owner(owner)
{
    m_Bar.Reset(new GuiMenuBar(new GuiMenuBarImp(this, source)));
}

// Wraps a pop-up that already exists. Without an owner its commands answer false until SetOwner is
// called.
GuiMenu::GuiMenu(GuiPopupMenu* popup) : m_Bar(nullptr), m_Owner(nullptr)
{
    m_Bar.Reset(new GuiMenuBar(new GuiMenuBarImp(popup)));
}

GuiMenu::~GuiMenu()
{
    // Pop-ups going now may still perform a pending choice: it stops here.
    m_Owner = nullptr;
    // Each wrapper runs this destructor for its own cache in turn, so the whole tree below goes
    // before this menu's bar.
    for (auto& cached : m_SubMenuCache)
        delete cached.second;
    m_SubMenuCache.clear();
    // Released in the body, while a late call to OnMenuCommand still finds a whole object.
    m_Bar.Reset(nullptr);
}

GuiMenuBarImp* GuiMenu::Bar() const
{
    return m_Bar.Get()->GetImp();
}

// For operations that make no sense on a bar of several menus: null there makes them do nothing.
// An empty bar counts as single and gets its first menu here.
GuiPopupMenu* GuiMenu::SingleMenu()
{
    return IsSingleMenu() ? GetFirstMenu() : nullptr;
}

bool GuiMenu::OnMenuCommand(GuiMenu*, int id)
{
    // The owner is told this menu as the sender, whichever menu was passed in.
    return m_Owner ? m_Owner->OnMenuCommand(this, id) : false;
}

void GuiMenu::EnableItem(int id)
{
    Bar()->SetItemEnabled(id, true);
}

void GuiMenu::DisableItem(int id)
{
    Bar()->SetItemEnabled(id, false);
}

void GuiMenu::CheckItem(int id)
{
    Bar()->SetItemChecked(id, true);
}

void GuiMenu::UncheckItem(int id)
{
    Bar()->SetItemChecked(id, false);
}

bool GuiMenu::HasItem(int id)
{
    // A single menu is asked directly; a bar of several is searched for the pop-up that has the
    // item.
    if (IsSingleMenu())
    {
        GuiPopupMenu* first = GetFirstMenu();
        return first && first->HasItem(id);
    }
    return Bar()->FindPopupWithItem(id) != nullptr;
}

void GuiMenu::SetItemText(int id, const Kel::String& text)
{
    GuiPopupMenu* popup = IsSingleMenu() ? GetFirstMenu() : Bar()->FindPopupWithItem(id);
    if (popup)
        popup->SetItemText(id, text);
}

void GuiMenu::SetItemTextAt(int position, const Kel::String& text)
{
    const int id = GetItemIdAt(position);
    if (id != -1)
        SetItemText(id, text);
}

// Removal wins over enabling, whatever enable says. The item is looked up beforehand because
// EnableItem and DisableItem report nothing back, and the result tells whether the item was there.
bool GuiMenu::EnableOrRemoveItem(int id, bool enable, bool remove)
{
    if (!HasItem(id))
        return false;
    if (remove)
        RemoveItem(id);
    else if (enable)
        EnableItem(id);
    else
        DisableItem(id);
    return true;
}

bool GuiMenu::RemoveItem(int id)
{
    GuiPopupMenu* popup = IsSingleMenu() ? GetFirstMenu() : Bar()->FindPopupWithItem(id);
    return popup ? popup->RemoveItem(id) : false;
}

// Adds an untitled menu when there is none, so even a mere query on an empty GuiMenu creates one.
// IsSingleMenu stays true afterwards, as the count goes from 0 to 1.
GuiPopupMenu* GuiMenu::GetFirstMenu()
{
    if (Bar()->GetMenuCount() == 0)
        return Bar()->AddMenu(Kel::String(), Kel::String(), nullptr);
    return Bar()->GetMenuAt(0);
}

bool GuiMenu::IsSingleMenu() const
{
    return Bar()->GetMenuCount() <= 1;
}

// Counts menus on a bar of several, but entries when there is just one menu.
int GuiMenu::GetItemCount()
{
    if (!IsSingleMenu())
        return Bar()->GetMenuCount();
    GuiPopupMenu* first = GetFirstMenu();
    return first ? first->GetItemCount() : 0;
}

void GuiMenu::AppendItem(int id, const Kel::String& text, int role)
{
    // Goes to the first menu even on a bar of several. Position -1 stands for the end, as in
    // AppendSeparator.
    if (GuiPopupMenu* first = GetFirstMenu())
        first->AddItem(text, id, -1, role);
}

void GuiMenu::InsertItem(int position, int id, const Kel::String& text, int role)
{
    if (GuiPopupMenu* first = GetFirstMenu())
        first->AddItem(text, id, position, role);
}

int GuiMenu::InsertItemSorted(int id, const Kel::String& text, int role)
{
    GuiPopupMenu* first = GetFirstMenu();
    return first ? first->AddItemSorted(text, id, role) : -1;
}

void GuiMenu::AppendSeparator()
{
    InsertSeparator(-1);
}

void GuiMenu::InsertSeparator(int position)
{
    if (GuiPopupMenu* first = GetFirstMenu())
        first->AddSeparator(position);
}

// The caller gives data up in either case: when there is no pop-up to take it, it is deleted here.
void GuiMenu::AddCustomItem(CustomPopupMenuItemData* data, CustomPopupMenuItemHandler* handler, const Kel::String& text)
{
    if (GuiPopupMenu* first = GetFirstMenu())
        first->AddCustomItem(data, handler, text);
    else
        delete data;
}

void GuiMenu::SetItemShortcut(int id, const HotKeyCode& key)
{
    // -1 is what GetItemIdAt answers when it finds nothing; stopping here also avoids creating a
    // first menu for it.
    GuiPopupMenu* first = id == -1 ? nullptr : GetFirstMenu();
    if (first)
        first->SetItemShortcut(id, key);
}

void GuiMenu::SetItemFont(int id, const Kel::String& family, int pointSize, bool bold, int style)
{
    GuiPopupMenu* first = id == -1 ? nullptr : GetFirstMenu();
    if (first)
        first->SetItemFont(id, family, pointSize, bold, style);
}

bool GuiMenu::EnableItemAt(int position)
{
    GuiPopupMenu* first = GetFirstMenu();
    return first && first->SetItemEnabledAt(position, true);
}

bool GuiMenu::DisableItemAt(int position)
{
    GuiPopupMenu* first = GetFirstMenu();
    return first && first->SetItemEnabledAt(position, false);
}

// Looks in the first menu only, as do the other queries by id below, whereas EnableItem and
// DisableItem hand the id to the bar.
bool GuiMenu::IsItemEnabled(int id)
{
    GuiPopupMenu* first = GetFirstMenu();
    return first && first->IsItemEnabled(id);
}

Kel::String GuiMenu::GetItemText(int id)
{
    GuiPopupMenu* first = GetFirstMenu();
    return first ? first->GetItemText(id) : Kel::String();
}

int GuiMenu::GetItemPosition(int id)
{
    GuiPopupMenu* first = GetFirstMenu();
    return first ? first->GetItemPosition(id) : -1;
}

int GuiMenu::GetItemIdAt(int position)
{
    GuiPopupMenu* first = GetFirstMenu();
    return first ? first->GetItemIdAt(position) : -1;
}

Kel::String GuiMenu::GetItemTextAt(int position)
{
    const int id = GetItemIdAt(position);
    return id == -1 ? Kel::String() : GetItemText(id);
}

int GuiMenu::FindItemPositionByText(const Kel::String& text)
{
    // Positions of a bar of several menus would mix menus and entries.
    if (!IsSingleMenu())
        return -1;
    const int count = GetItemCount();
    // The text is reached through the id at each position, so an entry whose id reads as -1
    // compares as an empty string.
    for (int position = 0; position < count; ++position)
        if (GetItemTextAt(position) == text)
            return position;
    return -1;
}

void GuiMenu::RemoveItemAt(int position)
{
    if (GuiPopupMenu* single = SingleMenu())
        single->RemoveItemAt(position);
}

// Removes the first match only; further entries with the same text stay.
void GuiMenu::RemoveItemByText(const Kel::String& text)
{
    const int position = FindItemPositionByText(text);
    if (position != -1)
        RemoveItemAt(position);
}

bool GuiMenu::IsSeparatorAt(int position)
{
    // A negative position is turned away before SingleMenu, which could otherwise add a menu.
    GuiPopupMenu* single = position < 0 ? nullptr : SingleMenu();
    return single && single->IsSeparatorAt(position);
}

int GuiMenu::RemoveCustomItemsOfKind(int kind)
{
    GuiPopupMenu* single = SingleMenu();
    return single ? single->RemoveCustomItemsOfKind(kind) : 0;
}

void GuiMenu::GetCustomItemData(int kind, std::vector<CustomPopupMenuItemData*>& out)
{
    if (GuiPopupMenu* single = SingleMenu())
        single->GetCustomItemData(kind, out);
}

QActionHandle* GuiMenu::FindActionForCustomItem(const CustomPopupMenuItemData* data)
{
    GuiPopupMenu* single = SingleMenu();
    return single ? single->FindActionForCustomItem(data) : nullptr;
}

void GuiMenu::Clear()
{
    if (GuiPopupMenu* first = GetFirstMenu())
        first->Clear();
}

void GuiMenu::Show(void* context)
{
    if (GuiPopupMenu* first = GetFirstMenu())
        first->Show(false, context);
}

void GuiMenu::ShowDeferred(void* context)
{
    if (GuiPopupMenu* first = GetFirstMenu())
        first->Show(true, context);
}

// Gives the same wrapper for the same pop-up as long as it stays cached. The cache owns it:
// callers must not delete it, nor keep it past this menu or past the removal of the submenu.
GuiMenu* GuiMenu::GetSubMenu(int index, bool fromBar)
{
    GuiPopupMenu* candidate = GetPopupAt(index, fromBar);
    GuiPopupMenu* first = fromBar ? nullptr : GetFirstMenu();
    const int count = fromBar ? Bar()->GetMenuCount() : (first ? first->GetItemCount() : 0);
    // Fewer entries than last time means that some pop-ups may be gone, so wrappers whose pop-up
    // is no longer listed are dropped.
    if (count < m_LastItemCount)
    {
        std::set<GuiPopupMenu*> current;
        if (fromBar)
            for (int i = 0; i < Bar()->GetMenuCount(); ++i)
                current.insert(Bar()->GetMenuAt(i));
        else if (first)
            current.insert(first->GetSubMenus().begin(), first->GetSubMenus().end());
        // No more wrappers can be stale than entries have vanished: from 5 entries to 3, the loop
        // ends after two deletions. If the two were plain entries it finds nothing stale and
        // simply reaches the end of the cache.
        int toPrune = m_LastItemCount - count;
        for (auto it = m_SubMenuCache.begin(); it != m_SubMenuCache.end() && toPrune > 0;)
        {
            if (current.count(it->first) == 0)
            {
                delete it->second;
                it = m_SubMenuCache.erase(it);
                --toPrune;
            }
            else
                ++it;
        }
    }
    m_LastItemCount = count;
    if (!candidate)
        return nullptr;
    // A reference into the cache: an unknown pop-up gets a null entry, which the next lines fill
    // in place.
    GuiMenu*& wrapper = m_SubMenuCache[candidate];
    if (!wrapper)
        wrapper = new GuiMenu(candidate);
    return wrapper;
}

GuiPopupMenu* GuiMenu::GetPopupAt(int index, bool fromBar)
{
    if (fromBar)
        return Bar()->GetMenuAt(index);
    GuiPopupMenu* first = GetFirstMenu();
    return first ? first->GetSubMenuAt(index) : nullptr;
}

void GuiMenu::ShowSubMenu(int index, bool fromBar)
{
    if (GuiMenu* subMenu = GetSubMenu(index, fromBar))
        if (GuiPopupMenu* popup = subMenu->GetFirstMenu())
            popup->Show(true, nullptr);
}

// Pass -1 to start and then each result to go on: with submenus at 2 and 4 the answers are 2, 4
// and -1. Every submenu found also gets its wrapper cached.
int GuiMenu::FindNextSubMenuPosition(int after)
{
    const int count = GetItemCount();
    for (int position = std::max(after + 1, 0); position < count; ++position)
        if (GetSubMenu(position, false))
            return position;
    return -1;
}

// Knows only submenus already fetched through GetSubMenu, since it walks the caches. Direct
// children are compared first, then each is searched in depth. It asks for GetMenuAt(0) rather
// than GetFirstMenu so that searching creates no menus.
GuiMenu* GuiMenu::FindMenuForPopup(GuiPopupMenu* popup)
{
    for (auto& cached : m_SubMenuCache)
        if (cached.second->Bar()->GetMenuAt(0) == popup)
            return cached.second;
    for (auto& cached : m_SubMenuCache)
        if (GuiMenu* found = cached.second->FindMenuForPopup(popup))
            return found;
    return nullptr;
}

GuiPopupMenu* GuiMenu::FindPopupWithItem(int id)
{
    return Bar()->FindPopupWithItem(id);
}

bool GuiMenu::EnableSubMenuOfItem(int id, bool enable)
{
    return Bar()->EnableSubMenuOfItem(id, enable);
}

GuiPopupMenu* GuiMenu::AddMenuFromResource(const Kel::String& title, const Kel::String& name, int resourceId,
                                           WindowActionManager* manager)
{
    return Bar()->AddMenuFromResource(title, name, resourceId, manager);
}

void GuiMenu::AddMenusFromResource(const LocalisableMenuBar* bar, WindowActionManager* manager)
{
    Bar()->AddMenusFromResource(bar, manager);
}

void GuiMenu::SetNoWheelMenus(bool on)
{
    Bar()->SetNoWheelMenus(on);
}

void GuiMenu::SetOwner(MenuOwner* owner)
{
    // Needed for a menu made around a pop-up, whose bar was given no owner at construction.
    // Commands then run from the bar to this object and on to m_Owner; a null owner stops them
    // here.
    Bar()->SetOwner(this);
    m_Owner = owner;
}

void DisableCharacterPaletteMenuItem()
{
}
