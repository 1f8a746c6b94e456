#include "MenuFixture.h"

#include <QMenuBar>
#include <QPointer>
#include <memory>

using MenuTests::kClearRecentId;
using MenuTests::kCopyId;
using MenuTests::kMenuResource;
using MenuTests::kOpenId;
using MenuTests::kQuitId;
using MenuTests::Log;
using MenuTests::MenuTest;
using MenuTests::Narrow;

namespace {

class MenuBarTest : public MenuTest
{
protected:
    // A bar with the test resource's two menus.
    std::unique_ptr<GuiMenu> MakeBar()
    {
        auto menu = std::make_unique<GuiMenu>(&m_Owner, nullptr);
        std::unique_ptr<LocalisableMenuBar> description(GetMenuResource(ResId(kMenuResource)));
        menu->AddMenusFromResource(description.get(), nullptr);
        return menu;
    }
};

class FixedBarSource : public IMenuBarSource
{
public:
    QMenuBar* m_Bar = nullptr;
    QMenuBar* GetMenuBar() override { return m_Bar; }
};

} // namespace

TEST_F(MenuBarTest, MenusFromResourcesReachTheWindowWithItsMenu)
{
    auto menu = MakeBar();
    ASSERT_EQ(menu->GetItemCount(), 2) << "two menus: the count is of menus";
    GuiPopupMenu* file = menu->GetPopupAt(0, true);
    EXPECT_EQ(Narrow(file->GetName()), "FileMenu");
    EXPECT_EQ(Texts(file), std::vector<std::string>({"Open", "-", "Recent", "Quit"}));
    GuiPopupMenu* recent = file->FindSubMenuByName(L"RecentMenu");
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(file->GetSubMenuAt(2), recent);

    // Chosen in a sub-menu and in a top-level menu: the owner hears both with its menu.
    Choose(Entry(recent, "Clear"));
    Choose(Entry(menu->GetPopupAt(1, true), "Copy"));
    EXPECT_TRUE(m_Owner.m_Log.empty());
    Settle();
    EXPECT_EQ(m_Owner.m_Log, Log({"command 111", "command 201"}));
    EXPECT_EQ(m_Owner.m_LastMenu, menu.get());

    // Destroying the menu stops its commands: a pending choice never reaches the owner.
    Choose(Entry(file, "Open"));
    QPointer<QMenuBar> bar = menu->GetMenuBar()->GetImp()->GetQMenuBar();
    menu.reset();
    Settle();
    EXPECT_EQ(m_Owner.m_Log.size(), 2u);
    EXPECT_TRUE(bar.isNull()) << "the parentless bar it made went with it";

    // An id no provider knows leaves the new menu empty; a null description adds none.
    GuiMenu other(&m_Owner, nullptr);
    GuiPopupMenu* empty = other.AddMenuFromResource(L"Empty", L"E", 999, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetItemCount(), 0);
    other.AddMenusFromResource(nullptr, nullptr);
    EXPECT_EQ(other.GetMenuBar()->GetImp()->GetMenuCount(), 1);
}

TEST_F(MenuBarTest, IdOperationsSearchTheWholeBar)
{
    auto menu = MakeBar();
    EXPECT_TRUE(menu->HasItem(kClearRecentId)) << "two menus: the whole bar is searched";
    menu->DisableItem(kClearRecentId);
    menu->CheckItem(kCopyId);
    EXPECT_FALSE(menu->FindPopupWithItem(kClearRecentId)->IsItemEnabled(kClearRecentId));
    EXPECT_TRUE(menu->FindPopupWithItem(kCopyId)->IsItemChecked(kCopyId));
    menu->SetItemText(kCopyId, L"Copy All");
    // The same id in both menus: the first in bar order answers.
    menu->GetPopupAt(1, true)->AddItem(L"Open too", kOpenId);
    menu->DisableItem(kOpenId);
    EXPECT_FALSE(menu->GetPopupAt(0, true)->IsItemEnabled(kOpenId));
    EXPECT_TRUE(menu->GetPopupAt(1, true)->IsItemEnabled(kOpenId));
    EXPECT_EQ(Narrow(menu->FindPopupWithItem(kCopyId)->GetItemText(kCopyId)), "Copy All");

    // The sub-menu's entry in its parent, found by the item.
    EXPECT_TRUE(menu->EnableSubMenuOfItem(kClearRecentId, false));
    EXPECT_FALSE(Entry(menu->GetPopupAt(0, true), "Recent")->isEnabled());
    EXPECT_FALSE(menu->EnableSubMenuOfItem(kOpenId, false)) << "a top-level menu has no parent";
    EXPECT_FALSE(menu->EnableSubMenuOfItem(999, false));

    // Remove wins over enable; ids no menu holds.
    EXPECT_TRUE(menu->EnableOrRemoveItem(kQuitId, true, true));
    EXPECT_FALSE(menu->HasItem(kQuitId));
    EXPECT_FALSE(menu->EnableOrRemoveItem(kQuitId, true, false));
    EXPECT_FALSE(menu->RemoveItem(999));
    menu->EnableItem(999);

    // Position operations in a bar of two menus do nothing.
    EXPECT_EQ(menu->FindItemPositionByText(L"Open"), -1);
    menu->RemoveItemAt(0);
    menu->RemoveItemByText(L"Open");
    EXPECT_TRUE(menu->HasItem(kOpenId));
    EXPECT_FALSE(menu->IsSeparatorAt(1));
    EXPECT_EQ(menu->RemoveCustomItemsOfKind(0), 0);
}

TEST_F(MenuBarTest, ASingleMenuBarWorksOnItsMenu)
{
    FixedBarSource source;
    QMenuBar bar;
    source.m_Bar = &bar;
    GuiMenu menu(&m_Owner, &source);
    EXPECT_EQ(menu.GetMenuBar()->GetImp()->GetQMenuBar(), &bar);
    EXPECT_TRUE(menu.IsSingleMenu());
    GuiPopupMenu* first = menu.GetFirstMenu();
    EXPECT_EQ(menu.GetFirstMenu(), first) << "made once";
    EXPECT_EQ(bar.actions().size(), 1);

    menu.AppendItem(kOpenId, L"Open");
    menu.AppendSeparator();
    GuiPopupMenu* sub = first->AddSubMenu(menu.GetMenuBar()->GetImp(), L"More", -1);
    sub->AddItem(L"Deep", 301);
    menu.InsertItem(0, kQuitId, L"Quit");
    EXPECT_EQ(menu.GetItemCount(), 4) << "one menu: the count is of its entries";
    EXPECT_EQ(Narrow(menu.GetItemTextAt(0)), "Quit");
    EXPECT_EQ(menu.FindItemPositionByText(L"Open"), 1);
    EXPECT_TRUE(menu.IsSeparatorAt(2));
    EXPECT_FALSE(menu.IsSeparatorAt(-1));

    // The menu itself is searched, not its sub-menus; enabling searches them.
    EXPECT_FALSE(menu.HasItem(301));
    menu.DisableItem(301);
    EXPECT_FALSE(sub->IsItemEnabled(301));

    menu.SetItemTextAt(0, L"Exit");
    EXPECT_EQ(Narrow(menu.GetItemText(kQuitId)), "Exit");
    menu.RemoveItemByText(L"Exit");
    EXPECT_FALSE(menu.HasItem(kQuitId));
    EXPECT_EQ(menu.FindNextSubMenuPosition(-1), 2);
    EXPECT_EQ(menu.FindNextSubMenuPosition(2), -1);

    // Sub-menu wrappers are cached, and pruned once their sub-menus are gone.
    GuiMenu* wrapper = menu.GetSubMenu(2, false);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(menu.GetSubMenu(2, false), wrapper);
    EXPECT_EQ(menu.FindMenuForPopup(sub), wrapper);
    EXPECT_EQ(wrapper->GetFirstMenu(), sub);
    EXPECT_EQ(menu.GetSubMenu(0, false), nullptr);
    first->RemoveSubMenu(sub);
    EXPECT_EQ(menu.GetSubMenu(0, false), nullptr);
    EXPECT_EQ(menu.FindMenuForPopup(sub), nullptr) << "the removed sub-menu's wrapper went";

    // The single pop-up shape makes no top-level menus.
    GuiPopupMenu loose(&m_Owner, L"Loose", nullptr);
    GuiMenu single(&loose);
    EXPECT_EQ(single.GetFirstMenu(), &loose);
    EXPECT_EQ(single.AddMenuFromResource(L"x", L"x", kMenuResource, nullptr), nullptr);
    EXPECT_EQ(single.GetMenuBar()->GetImp()->GetMenuCount(), 1);
}

TEST_F(MenuBarTest, AnOwnerMayDestroyItsMenuWhileACommandIsPerformed)
{
    // As a window closing itself from its own menu.
    class ClosingOwner : public MenuOwner
    {
    public:
        std::unique_ptr<GuiMenu> m_Menu;
        Log m_Log;
        bool OnMenuCommand(GuiMenu*, int id) override
        {
            m_Log.push_back("command " + std::to_string(id));
            m_Menu.reset();
            return true;
        }
    } owner;
    owner.m_Menu = std::make_unique<GuiMenu>(&owner, nullptr);
    std::unique_ptr<LocalisableMenuBar> description(GetMenuResource(ResId(kMenuResource)));
    owner.m_Menu->AddMenusFromResource(description.get(), nullptr);
    GuiPopupMenu* file = owner.m_Menu->GetPopupAt(0, true);
    Choose(Entry(file->FindSubMenuByName(L"RecentMenu"), "Clear"));
    Choose(Entry(file, "Quit"));
    Settle();
    EXPECT_EQ(owner.m_Log, Log({"command 111"})) << "the second choice went with the menu";
    EXPECT_EQ(owner.m_Menu, nullptr);
}
