/*
 * Carries out menu operations on one QMenu, fetched anew from the implementation part in each call
 * because Qt may delete it at any time. New entries are appended, named and then moved to their
 * position; the object name is what later ties a command id to its action. Sub-menus are also kept
 * in a list of their own, and recursive searches follow that list, not the QMenu's actions. Custom
 * items carry only a key, under which a map beside the menu holds their data and handler.
 */
#include "Gui/Controls/GuiPopupMenu.h"

#include "Gui/Controls/CustomPopupMenuItem.h"
#include "Gui/Controls/CustomPopupMenuItemDataMap.h"
#include "Gui/Controls/GuiPopupMenuImp.h"
#include "Gui/Controls/WindowAction.h"
#include "Gui/Controls/WindowActionManager.h"
#include "Gui/Controls/WindowActionManagerCallback.h"
#include "Gui/Drawing/HotKeyCode.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/GuiWindowedApplication.h"
#include "Gui/Windows/IPopupMenuStyler.h"

#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <algorithm>

namespace {

// The role whose items a window-action manager takes from its secondary manager.
constexpr int kAboutRole = QAction::AboutRole;

// Runs last in both constructors: the styler receives the pop-up itself, and any call it makes on
// it needs m_Imp. Without an application or a styler the menu keeps its Qt look.
void StyleWithApplicationStyler(GuiPopupMenu* popup)
{
    GuiWindowedApplication* application = GuiWindowedApplication::GetInstance();
    if (IPopupMenuStyler* styler = application ? application->GetPopupMenuStyler() : nullptr)
        styler->StylePopupMenu(popup);
}

} // namespace

GuiPopupMenu::GuiPopupMenu(MenuOwner* owner, const GuiMenuHandle& menu, WindowActionManager* manager) : m_Imp(nullptr)
{
    QMenu* qmenu = menu.Get();
    if (qmenu)
        qmenu->setAccessibleName(qmenu->title());
    // Made even for a null menu, since the other methods use m_Imp without checking it. The last
    // argument is false here because the QMenu belongs to its Qt parent, and true in the
    // constructor below, which makes its own.
    m_Imp.Reset(new GuiPopupMenuImp(this, owner, qmenu, manager, false));
    StyleWithApplicationStyler(this);
}

GuiPopupMenu::GuiPopupMenu(MenuOwner* owner, const Kel::String& title, WindowActionManager* manager) : m_Imp(nullptr)
{
    QMenu* qmenu = new QMenu(ToQString(title));
    qmenu->setAccessibleName(qmenu->title());
    m_Imp.Reset(new GuiPopupMenuImp(this, owner, qmenu, manager, true));
    StyleWithApplicationStyler(this);
}

GuiPopupMenu::~GuiPopupMenu()
{
    m_Imp.Reset(nullptr);
}

// Takes one of two routes: when the manager knows the command, its shared QAction is shown;
// otherwise the menu gets a new action of its own. Both end with the same naming and positioning.
void GuiPopupMenu::AddItem(const Kel::String& text, int id, int position, int role)
{
    QMenu* menu = m_Imp.Get()->GetMenu();
    if (!menu)
        return;
    QAction* action = nullptr;
    if (WindowActionManager* manager = m_Imp.Get()->GetManager())
    {
        // Without a secondary manager the first one is asked for about items too.
        if (role == kAboutRole && manager->GetSecondaryManager())
            manager = manager->GetSecondaryManager();
        if (WindowAction* windowAction = manager->FindActionForCommand(id))
        {
            // A window action may have no QAction; action then stays null and the plain item below
            // is made instead.
            if ((action = windowAction->GetQAction()) != nullptr)
            {
                windowAction->AddMenu(this, m_Imp.Get()->GetBridge());
                windowAction->SetText(text);
                // The role sits on the shared action, so it also changes for every other menu
                // showing that action.
                action->setMenuRole(static_cast<QAction::MenuRole>(role));
                menu->addAction(action);
            }
        }
    }
    if (!action)
    {
        action = menu->addAction(ToQString(text));
        if (!action)
            return;
        action->setMenuRole(static_cast<QAction::MenuRole>(role));
    }
    // Id 42 becomes the name "42", which GetItemIdAt turns back into 42. A shared action is named
    // as well, so lookups by id treat both kinds alike.
    action->setObjectName(QString::number(id));
    m_Imp.Get()->MoveToPosition(action, position);
}

int GuiPopupMenu::AddItemSorted(const Kel::String& text, int id, int role)
{
    AddItem(text, id, -1, role);
    QMenu* menu = m_Imp.Get()->GetMenu();
    if (!menu)
        return -1;
    // Sorting covers the whole menu, not just the new item. The comparison goes by character code,
    // so "Zoom" comes before "apply" and an ampersand in the text counts. Separators have no text
    // and move to the front; entries with equal texts keep their order.
    QList<QAction*> actions = menu->actions();
    std::stable_sort(actions.begin(), actions.end(),
                     [](const QAction* a, const QAction* b) { return a->text() < b->text(); });
    // Taking an action out of a QMenu does not delete it, so the same actions can go back in
    // sorted order; a null "before" appends them.
    for (QAction* action : actions)
        menu->removeAction(action);
    menu->insertActions(nullptr, actions);
    // When the id occurs twice, this is the position of the first one, which need not be the new
    // item.
    return GetItemPosition(id);
}

void GuiPopupMenu::AddSeparator(int position)
{
    if (QMenu* menu = m_Imp.Get()->GetMenu())
        m_Imp.Get()->MoveToPosition(menu->addSeparator(), position);
}

GuiPopupMenu* GuiPopupMenu::AddSubMenu(MenuOwner* owner, const Kel::String& title, int position)
{
    QMenu* menu = m_Imp.Get()->GetMenu();
    QMenu* subMenu = menu ? menu->addMenu(ToQString(title)) : nullptr;
    if (!subMenu)
        return nullptr;
    QAction* entry = subMenu->menuAction();
    // SetSubMenuEnabled finds the entry again by this name, so it has to match the sub-menu's
    // title.
    entry->setObjectName(ToQString(title));
    entry->setText(ToQString(title));
    m_Imp.Get()->MoveToPosition(entry, position);
    // The sub-menu gets this pop-up's manager, so items added to it can show the same window
    // actions.
    GuiPopupMenu* popup = new GuiPopupMenu(owner, GuiMenuHandle(subMenu), m_Imp.Get()->GetManager());
    m_Imp.Get()->m_SubMenus.push_back(popup);
    return popup;
}

void GuiPopupMenu::AddCustomItem(CustomPopupMenuItemData* data, CustomPopupMenuItemHandler* handler,
                                 const Kel::String& text)
{
    QMenu* menu = m_Imp.Get()->GetMenu();
    CustomPopupMenuItemDataMap* map = m_Imp.Get()->GetCustomItems();
    QAction* action = menu ? menu->addAction(ToQString(text)) : nullptr;
    if (!action)
    {
        // The data was handed over with the call, so it is deleted even when no action could be
        // made; the caller must not use it afterwards.
        delete data;
        return;
    }
    // The marker takes the place of a command id in the object name, and the action's data holds
    // the map key by which the item's data is found again.
    action->setObjectName(GetCustomPopupMenuItemMarker());
    action->setData(QVariant(map->Add(data, handler)));
}

bool GuiPopupMenu::HasItem(int id)
{
    return m_Imp.Get()->FindActionById(id) != nullptr;
}

int GuiPopupMenu::GetItemPosition(int id)
{
    int position = -1;
    m_Imp.Get()->FindActionById(id, &position);
    return position;
}

Kel::String GuiPopupMenu::GetItemText(int id)
{
    QAction* action = m_Imp.Get()->FindActionById(id);
    return action ? FromQString(action->text()) : Kel::String();
}

void GuiPopupMenu::SetItemText(int id, const Kel::String& text)
{
    if (QAction* action = m_Imp.Get()->FindActionById(id))
        action->setText(ToQString(text));
}

bool GuiPopupMenu::IsItemEnabled(int id)
{
    QAction* action = m_Imp.Get()->FindActionById(id);
    return action && action->isEnabled();
}

void GuiPopupMenu::SetItemEnabled(int id, bool enabled)
{
    if (QAction* action = m_Imp.Get()->FindActionById(id))
        action->setEnabled(enabled);
}

bool GuiPopupMenu::IsItemChecked(int id)
{
    QAction* action = m_Imp.Get()->FindActionById(id);
    return action && action->isChecked();
}

void GuiPopupMenu::SetItemChecked(int id, bool checked)
{
    if (QAction* action = m_Imp.Get()->FindActionById(id))
    {
        // Qt shows a check mark only on a checkable action. The item stays checkable after being
        // unchecked, and from then on Qt toggles the mark itself whenever the item is chosen.
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

void GuiPopupMenu::SetItemShortcut(int id, const HotKeyCode& key)
{
    if (QAction* action = m_Imp.Get()->FindActionById(id))
        action->setShortcut(key.ToQKeySequence());
}

void GuiPopupMenu::SetItemFont(int id, const Kel::String& family, int pointSize, bool bold, int style)
{
    QAction* action = m_Imp.Get()->FindActionById(id);
    if (!action)
        return;
    // Starts from the action's current font so that attributes not set here survive.
    QFont font = action->font();
    font.setFamily(ToQString(family));
    // Qt accepts only positive point sizes; with 0 or less a 9-point item stays at 9.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyle(static_cast<QFont::Style>(style));
    action->setFont(font);
}

bool GuiPopupMenu::RemoveItem(int id)
{
    QAction* action = m_Imp.Get()->FindActionById(id);
    if (!action)
        return false;
    m_Imp.Get()->RemoveAction(action);
    return true;
}

void GuiPopupMenu::RemoveItemAt(int position)
{
    QAction* action = m_Imp.Get()->ActionAt(position);
    if (!action)
        return;
    // The key is read and the map entry removed while the action still exists, since RemoveAction
    // may delete it.
    if (IsCustomPopupMenuItem(action))
        m_Imp.Get()->GetCustomItems()->RemoveKey(GetCustomPopupMenuItemKey(action));
    m_Imp.Get()->RemoveAction(action);
}

int GuiPopupMenu::GetItemCount()
{
    QMenu* menu = m_Imp.Get()->GetMenu();
    return menu ? menu->actions().size() : 0;
}

int GuiPopupMenu::GetItemIdAt(int position)
{
    QAction* action = m_Imp.Get()->ActionAt(position);
    return action ? FromQString(action->objectName()).ToInt() : -1;
}

Kel::String GuiPopupMenu::GetItemTextAt(int position)
{
    QAction* action = m_Imp.Get()->ActionAt(position);
    return action ? FromQString(action->text()) : Kel::String();
}

bool GuiPopupMenu::SetItemEnabledAt(int position, bool enabled)
{
    QAction* action = m_Imp.Get()->ActionAt(position);
    if (!action)
        return false;
    action->setEnabled(enabled);
    return true;
}

bool GuiPopupMenu::IsSeparatorAt(int position)
{
    QAction* action = m_Imp.Get()->ActionAt(position);
    return action && action->isSeparator();
}

// Goes from the action to its QMenu and then to the pop-up wrapping that QMenu. A listed sub-menu
// whose QMenu Qt has deleted reads null and cannot match.
GuiPopupMenu* GuiPopupMenu::GetSubMenuAt(int position)
{
    QAction* action = m_Imp.Get()->ActionAt(position);
    QMenu* entryMenu = action ? action->menu() : nullptr;
    if (!entryMenu)
        return nullptr;
    for (GuiPopupMenu* subMenu : m_Imp.Get()->m_SubMenus)
        if (subMenu->GetImp()->GetMenu() == entryMenu)
            return subMenu;
    return nullptr;
}

// Looks at direct sub-menus only and compares the name given by SetName, which is separate from
// the visible title.
GuiPopupMenu* GuiPopupMenu::FindSubMenuByName(const Kel::String& name)
{
    for (GuiPopupMenu* subMenu : m_Imp.Get()->m_SubMenus)
        if (subMenu->GetName() == name)
            return subMenu;
    return nullptr;
}

void GuiPopupMenu::SetSubMenuEnabled(GuiPopupMenu* subMenu, bool enabled)
{
    QMenu* menu = m_Imp.Get()->GetMenu();
    QMenu* target = subMenu ? subMenu->GetImp()->GetMenu() : nullptr;
    if (!menu || !target)
        return;
    for (QAction* action : menu->actions())
    {
        // Only the first entry with the name is changed.
        if (action->objectName() == target->title())
        {
            action->setEnabled(enabled);
            return;
        }
    }
}

// The entry is taken out while the sub-menu's QMenu is still there to name it. A pop-up from this
// menu's list is deleted, so the caller's pointer is dead afterwards; one that is not in the list
// stays alive.
bool GuiPopupMenu::RemoveSubMenu(GuiPopupMenu* subMenu)
{
    if (!subMenu)
        return false;
    QMenu* menu = m_Imp.Get()->GetMenu();
    QMenu* target = subMenu->GetImp()->GetMenu();
    if (menu && target)
        menu->removeAction(target->menuAction());
    std::vector<GuiPopupMenu*>& subMenus = m_Imp.Get()->m_SubMenus;
    auto found = std::find(subMenus.begin(), subMenus.end(), subMenu);
    if (found != subMenus.end())
    {
        subMenus.erase(found);
        delete subMenu;
    }
    return false;
}

GuiPopupMenu* GuiPopupMenu::FindPopupWithItem(int id)
{
    if (HasItem(id))
        return this;
    for (GuiPopupMenu* subMenu : m_Imp.Get()->m_SubMenus)
        if (GuiPopupMenu* found = subMenu->FindPopupWithItem(id))
            return found;
    return nullptr;
}

void GuiPopupMenu::GetCustomItemData(int kind, std::vector<CustomPopupMenuItemData*>& out)
{
    if (m_Imp.Get()->GetMenu())
        m_Imp.Get()->GetCustomItems()->GetDataOfKind(kind, out);
}

QActionHandle* GuiPopupMenu::FindActionForCustomItem(const CustomPopupMenuItemData* data)
{
    QMenu* menu = m_Imp.Get()->GetMenu();
    // Null data is turned away first, so it cannot match an entry for which the map has no data.
    if (!menu || !data)
        return nullptr;
    for (QAction* action : menu->actions())
        if (m_Imp.Get()->GetCustomItems()->GetData(action) == data)
            return new QActionHandle(action);
    return nullptr;
}

int GuiPopupMenu::RemoveCustomItemsOfKind(int kind)
{
    QMenu* menu = m_Imp.Get()->GetMenu();
    if (!menu)
        return 0;
    // The actions are gathered before RemoveKind, because their kind can only be read while the
    // data is still in the map.
    std::vector<QAction*> collected;
    for (QAction* action : menu->actions())
    {
        const CustomPopupMenuItemData* data = m_Imp.Get()->GetCustomItems()->GetData(action);
        if (data && data->GetKind() == kind)
            collected.push_back(action);
    }
    m_Imp.Get()->GetCustomItems()->RemoveKind(kind);
    for (QAction* action : collected)
        m_Imp.Get()->RemoveAction(action);
    return static_cast<int>(collected.size());
}

void GuiPopupMenu::Show(bool defer, void* context)
{
    QMenu* menu = m_Imp.Get()->GetMenu();
    if (!menu)
        return;
    // Holds for this run only; after exec it returns to true, so a call with defer false does not
    // affect later choices.
    m_Imp.Get()->m_Defer = defer;
    WindowActionManager* manager = m_Imp.Get()->GetManager();
    // Called before the menu opens, so changes the callback makes to the entries are already
    // visible when it appears.
    if (manager && manager->GetCallback())
        manager->GetCallback()->OnPopupMenuAboutToShow(this, context);
    // Blocks in an event loop of its own until the menu closes, so other events are handled
    // meanwhile.
    menu->exec(QCursor::pos());
    m_Imp.Get()->m_Defer = true;
    if (manager && manager->GetCallback())
        manager->GetCallback()->OnPopupMenuClosed(this, context);
}

void GuiPopupMenu::Clear()
{
    // Qt deletes only actions this menu owns and no other widget shows, so shared window actions
    // survive. Since the sub-menu list stays, GetItemCount gives 0 afterwards while
    // FindPopupWithItem can still find an id in a former sub-menu.
    if (QMenu* menu = m_Imp.Get()->GetMenu())
        menu->clear();
}

void GuiPopupMenu::SetName(const Kel::String& name)
{
    m_Imp.Get()->m_Name = name;
}

const Kel::String& GuiPopupMenu::GetName() const
{
    return m_Imp.Get()->m_Name;
}

void GuiPopupMenu::SetIgnoreMenuActions(bool ignore)
{
    m_Imp.Get()->m_Ignore = ignore;
}

MenuOwner* GuiPopupMenu::GetOwner() const
{
    return m_Imp.Get()->GetOwner();
}

// This is the live list: AddSubMenu and RemoveSubMenu change it, so neither may be called on this
// pop-up while iterating over it.
const std::vector<GuiPopupMenu*>& GuiPopupMenu::GetSubMenus() const
{
    return m_Imp.Get()->m_SubMenus;
}

GuiMenuHandle GuiPopupMenu::GetMenuHandle() const
{
    return GuiMenuHandle(m_Imp.Get()->GetMenu());
}
