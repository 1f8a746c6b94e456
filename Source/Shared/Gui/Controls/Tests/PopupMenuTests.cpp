/*
 * Follows choices, edits and removals in GuiPopupMenu down to what its owner hears. A triggered
 * entry is not performed inside Qt's signal: it waits for the event loop, or for the pop-up's
 * destructor if that comes first. Plain items report to the owner by id, custom items to the
 * handler they were added with. The tests therefore trigger with Choose, turn the loop with Settle
 * and then read the logs, while counters outside the pop-ups show when custom data is deleted.
 */
#include "MenuFixture.h"

#include "Gui/Controls/CustomPopupMenuItem.h"
#include "Gui/Controls/PerformQActionEvent.h"
#include "Gui/Controls/QMenuNoMouseWheel.h"

#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <memory>

using MenuTests::Log;
using MenuTests::MenuTest;
using MenuTests::Narrow;

namespace {

// Custom item data that reports its own deletion, so a test can tell when the menu lets go of it.
// The counter is the caller's and has to outlive the item.
class NamedData : public CustomPopupMenuItemData
{
public:
    NamedData(int kind, std::string name, int* deleted) : m_Kind(kind), m_Name(std::move(name)), m_Deleted(deleted) {}
    ~NamedData() override { ++*m_Deleted; }
    int GetKind() const override { return m_Kind; }
    const std::string& GetName() const { return m_Name; }

private:
    int m_Kind;
    std::string m_Name;
    int* m_Deleted;
};

// Has a log apart from the owner's, which shows which of the two a choice went to.
class RecordingHandler : public CustomPopupMenuItemHandler
{
public:
    Log m_Log;
    void OnCustomItem(CustomPopupMenuItemData* data) override
    {
        // The cast is unchecked, so an item added with this handler has to carry a NamedData.
        m_Log.push_back("custom " + static_cast<NamedData*>(data)->GetName());
    }
};

// Counts the wheel events that reach it.
class WheelCounter : public QWidget
{
public:
    int m_Wheels = 0;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        ++m_Wheels;
        event->accept();
    }
};

// Delivers at once, without Settle. sendEvent runs the application's event filters before the
// widget, so a filter can keep the event from it.
bool SendWheel(QWidget* widget)
{
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    return QApplication::sendEvent(widget, &wheel);
}

} // namespace

TEST_F(MenuTest, AChoiceIsPerformedOnceFromTheEventLoop)
{
    GuiPopupMenu popup(&m_Owner, L"Tools", nullptr);
    popup.AddItem(L"Run", 31);
    Choose(Entry(&popup, "Run"));
    EXPECT_TRUE(m_Owner.m_Log.empty()) << "nothing is performed inside Qt's signal";
    Settle();
    // A second turn of the loop, in which a choice still queued by mistake would show up again.
    Settle();
    EXPECT_EQ(m_Owner.m_Log, Log({"command 31"}));
    EXPECT_EQ(m_Owner.m_LastMenu, nullptr) << "a stand-alone pop-up names no menu";

    // Two choices before the loop turns: each once, in order.
    Choose(Entry(&popup, "Run"));
    // The menu changes while the first choice is still waiting, which must neither lose nor
    // reorder it.
    popup.AddItem(L"Stop", 32);
    Choose(Entry(&popup, "Stop"));
    Settle();
    EXPECT_EQ(m_Owner.m_Log, Log({"command 31", "command 31", "command 32"}));

    // Ignored choices and names that are no number.
    popup.SetIgnoreMenuActions(true);
    // The flag counts at the moment of the trigger, not at delivery: it is off again before
    // Settle, yet this choice leaves no trace.
    Choose(Entry(&popup, "Run"));
    popup.SetIgnoreMenuActions(false);
    popup.AddItem(L"Odd", 0);
    // The id is read from the action's object name; one that does not parse is performed as 0
    // rather than dropped.
    Entry(&popup, "Odd")->setObjectName(QStringLiteral("not a number"));
    Choose(Entry(&popup, "Odd"));
    Settle();
    EXPECT_EQ(m_Owner.m_Log.back(), "command 0");
    // 31, 31, 32 and 0; the ignored choice would have made five.
    EXPECT_EQ(m_Owner.m_Log.size(), 4u);
    EXPECT_EQ(GetPerformQActionEventType(), GetPerformQActionEventType()) << "one type for the process";
    // Qt keeps the types below User for its own events, so the pop-up's event cannot be taken for
    // one of them.
    EXPECT_GE(GetPerformQActionEventType(), QEvent::User);
}

TEST_F(MenuTest, APopupDestroyedBeforeDeliveryPerformsOnce)
{
    auto popup = std::make_unique<GuiPopupMenu>(&m_Owner, L"Tools", nullptr);
    QPointer<QMenu> menu = popup->GetMenuHandle().Get();
    popup->AddItem(L"Run", 31);
    Choose(Entry(popup.get(), "Run"));
    // The destructor performs the waiting choice itself, before any turn of the loop. The later
    // Settle shows that the posted event does not perform it a second time.
    popup.reset();
    EXPECT_EQ(m_Owner.m_Log, Log({"command 31"}));
    Settle();
    EXPECT_EQ(m_Owner.m_Log, Log({"command 31"}));
    EXPECT_TRUE(menu.isNull()) << "a titled pop-up deletes the menu it made";
}

TEST_F(MenuTest, AMenuRunWithoutDeferralPerformsWhenItGoes)
{
    auto popup = std::make_unique<GuiPopupMenu>(&m_Owner, L"Tools", nullptr);
    popup->AddItem(L"First", 41);
    popup->AddItem(L"Second", 42);
    QMenu* menu = popup->GetMenuHandle().Get();
    // Chosen with the keyboard as a person would: Down to the second entry, Return.
    QTimer::singleShot(0, menu, [menu] {
        // With no entry selected at first, one Down reaches "First" and two reach "Second", so 42
        // is chosen here. The zero timer holds the keys back until an event loop runs.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // With false the choice is kept by the pop-up instead of being posted, so turning the loop
    // does not bring it out.
    popup->Show(false, nullptr);
    Settle();
    EXPECT_TRUE(m_Owner.m_Log.empty()) << "only pending while the pop-up lives";

    // A later deferred choice performs itself only, and clears the pending one.
    QTimer::singleShot(0, menu, [menu] {
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // With true the choice goes through the event loop. One Down picks 41, and the 42 still
    // pending from the first Show is dropped: the log holds 41 alone, even after the pop-up has
    // gone.
    popup->Show(true, nullptr);
    Settle();
    EXPECT_EQ(m_Owner.m_Log, Log({"command 41"}));
    popup.reset();
    EXPECT_EQ(m_Owner.m_Log, Log({"command 41"}));

    // Pending, then the pop-up goes.
    popup = std::make_unique<GuiPopupMenu>(&m_Owner, L"Tools", nullptr);
    popup->AddItem(L"First", 41);
    // Fetched again, as the first QMenu was deleted with its pop-up.
    menu = popup->GetMenuHandle().Get();
    QTimer::singleShot(0, menu, [menu] {
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    popup->Show(false, nullptr);
    Settle();
    EXPECT_EQ(m_Owner.m_Log.size(), 1u);
    // Nothing deferred has replaced the pending 41 this time, so the destructor performs it and
    // the log grows from one entry to two.
    popup.reset();
    EXPECT_EQ(m_Owner.m_Log, Log({"command 41", "command 41"}));
}

TEST_F(MenuTest, PositionsIdsAndSortedInsertion)
{
    GuiPopupMenu popup(&m_Owner, L"Tools", nullptr);
    popup.AddItem(L"b", 2);
    popup.AddItem(L"c", 3);
    popup.AddItem(L"d", 4);
    struct Case
    {
        const char* text;
        int id;
        int position;
        // The cases build on one another. From b, c, d: position 0 goes in front; 10 is past the
        // four entries and appends at 4; -1 appends at 5; 2 goes before "c", which moves down.
        int expected;
    } cases[] = {{"first", 10, 0, 0}, {"far", 11, 10, 4}, {"end", 12, -1, 5}, {"middle", 13, 2, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        popup.AddItem(Kel::String(QString::fromUtf8(c.text).toStdWString().c_str()), c.id, c.position);
        EXPECT_EQ(popup.GetItemPosition(c.id), c.expected);
        EXPECT_EQ(popup.GetItemIdAt(c.expected), c.id);
    }
    EXPECT_EQ(popup.GetItemIdAt(-1), -1);
    // The count is one past the last position, the nearest value that has to be refused.
    EXPECT_EQ(popup.GetItemIdAt(popup.GetItemCount()), -1);
    EXPECT_FALSE(popup.SetItemEnabledAt(99, false));

    // Id 7 against a sub-menu whose title begins with 7.
    GuiPopupMenu menu(&m_Owner, L"Numbers", nullptr);
    menu.AddSubMenu(&m_Owner, L"7 words", -1);
    menu.AddItem(L"seven", 7);
    // Reading an id at a position accepts a leading number, so "7 words" reads 7 as well.
    // Searching for an id compares the whole name, which is why the two directions disagree here.
    EXPECT_EQ(menu.GetItemIdAt(0), 7);
    EXPECT_EQ(menu.GetItemIdAt(1), 7);
    EXPECT_EQ(menu.GetItemPosition(7), 1) << "only the item's name is exactly 7";
    EXPECT_NE(menu.GetSubMenuAt(0), nullptr);
    EXPECT_EQ(menu.GetSubMenuAt(1), nullptr);

    // Two items with one id: the first answers.
    menu.AddItem(L"again", 7);
    menu.SetItemText(7, L"changed");
    EXPECT_EQ(Texts(&menu), std::vector<std::string>({"7 words", "changed", "again"}));

    // Sorted insertion: the separator's empty text sorts to the top.
    GuiPopupMenu sorted(&m_Owner, L"Sorted", nullptr);
    sorted.AddItem(L"pear", 1);
    sorted.AddSeparator();
    sorted.AddItem(L"apple", 2);
    // The call sorts the whole menu, not just the new entry: pear, separator, apple becomes
    // separator, apple, pear, and "fig" then lands at 2, which is the value returned.
    EXPECT_EQ(sorted.AddItemSorted(L"fig", 3), 2);
    EXPECT_EQ(Texts(&sorted), std::vector<std::string>({"-", "apple", "fig", "pear"}));
    EXPECT_TRUE(sorted.IsSeparatorAt(0));
}

TEST_F(MenuTest, ItemStateAndRemoval)
{
    GuiPopupMenu popup(&m_Owner, L"Tools", nullptr);
    popup.AddItem(L"Run", 31);
    popup.SetItemEnabled(31, false);
    popup.SetItemChecked(31, true);
    EXPECT_FALSE(popup.IsItemEnabled(31));
    EXPECT_TRUE(popup.IsItemChecked(31));
    EXPECT_EQ(Narrow(popup.GetItemText(31)), "Run");
    popup.SetItemFont(31, L"DejaVu Sans", 15, true, QFont::StyleItalic);
    const QFont font = Entry(&popup, "Run")->font();
    EXPECT_EQ(font.pointSize(), 15);
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(font.style(), QFont::StyleItalic);

    // Ids no item has.
    EXPECT_FALSE(popup.HasItem(99));
    EXPECT_FALSE(popup.RemoveItem(99));
    EXPECT_EQ(popup.GetItemPosition(99), -1);
    EXPECT_EQ(Narrow(popup.GetItemText(99)), "");
    popup.SetItemChecked(99, true);
    // Position 5 is past the single item; like the unknown id above, it is passed over and the
    // count stays 1.
    popup.RemoveItemAt(5);
    EXPECT_EQ(popup.GetItemCount(), 1);

    // A QPointer turns null when its object is deleted, so the check after the removal does not
    // touch a dead action.
    QPointer<QAction> run = Entry(&popup, "Run");
    EXPECT_TRUE(popup.RemoveItem(31));
    EXPECT_TRUE(run.isNull()) << "the item's own action is deleted";

    // Once Qt has deleted the menu, nothing acts on it.
    GuiPopupMenu over(&m_Owner, GuiMenuHandle(new QMenu(QStringLiteral("gone"))), nullptr);
    over.AddItem(L"x", 1);
    // The handle notices that its QMenu is gone. From here the pop-up answers as an empty menu,
    // and additions are dropped.
    delete over.GetMenuHandle().Get();
    EXPECT_EQ(over.GetItemCount(), 0);
    EXPECT_FALSE(over.SetItemEnabledAt(0, true));
    over.AddItem(L"y", 2);
    int goneDeleted = 0;
    // The pop-up owns the data from the call on, even when it has no menu to put it in, so it
    // deletes the object at once instead of leaking it.
    over.AddCustomItem(new NamedData(1, "gone", &goneDeleted), nullptr, L"custom");
    EXPECT_EQ(goneDeleted, 1) << "a menu that is gone takes no data";
    EXPECT_EQ(over.AddSubMenu(&m_Owner, L"sub", -1), nullptr);
    EXPECT_EQ(over.RemoveCustomItemsOfKind(1), 0);
}

TEST_F(MenuTest, CustomItemsKeepTheirKeysAndRunTheirOwnHandler)
{
    // The counter and both handlers stand outside the block because the pop-up uses them up to its
    // end.
    int deleted = 0;
    RecordingHandler topHandler;
    RecordingHandler subHandler;
    {
        GuiPopupMenu popup(&m_Owner, L"Tools", nullptr);
        popup.AddCustomItem(new NamedData(1, "a", &deleted), &topHandler, L"A");
        popup.AddCustomItem(new NamedData(2, "b", &deleted), &topHandler, L"B");
        EXPECT_EQ(GetCustomPopupMenuItemKey(Entry(&popup, "A")), 1u);
        EXPECT_EQ(GetCustomPopupMenuItemKey(Entry(&popup, "B")), 2u);
        EXPECT_EQ(popup.GetItemIdAt(0), 0) << "custom items read 0";

        // "A" has key 1; its removal leaves "B" with key 2, and the item added next still gets 3.
        popup.RemoveItemAt(0);
        EXPECT_EQ(deleted, 1) << "removed by position, the item takes its data with it";
        EXPECT_EQ(popup.GetItemCount(), 1);
        popup.AddCustomItem(new NamedData(1, "c", &deleted), &topHandler, L"C");
        EXPECT_EQ(GetCustomPopupMenuItemKey(Entry(&popup, "C")), 3u) << "keys are never reused";

        std::vector<CustomPopupMenuItemData*> data;
        // Kind -1 stands for all kinds, here "b" and "c".
        popup.GetCustomItemData(-1, data);
        EXPECT_EQ(data.size(), 2u);
        data.clear();
        // Of the two items made with kind 1, "a" has been removed, so "c" alone is left to find.
        popup.GetCustomItemData(1, data);
        ASSERT_EQ(data.size(), 1u);
        // The handle returned is the caller's to delete; the action it refers to stays in the
        // menu.
        std::unique_ptr<QActionHandle> handle(popup.FindActionForCustomItem(data[0]));
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->Get(), Entry(&popup, "C"));

        // A sub-menu's custom item, key 1 in its own map, runs its own handler.
        GuiPopupMenu* sub = popup.AddSubMenu(&m_Owner, L"More", -1);
        sub->AddCustomItem(new NamedData(5, "sub", &deleted), &subHandler, L"S");
        // Both choices wait together, one from each menu. If a key were looked up in the wrong
        // menu's map, the handler would miss its item or get another's.
        Choose(Entry(sub, "S"));
        Choose(Entry(&popup, "B"));
        Settle();
        EXPECT_EQ(subHandler.m_Log, Log({"custom sub"}));
        EXPECT_EQ(topHandler.m_Log, Log({"custom b"}));
        // The owner hears nothing of custom items, though it owns both menus.
        EXPECT_TRUE(m_Owner.m_Log.empty());

        // Returns how many items went. "b" is deleted with its item, which takes the counter from
        // 1 to 2.
        EXPECT_EQ(popup.RemoveCustomItemsOfKind(2), 1);
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(Entry(&popup, "B"), nullptr);
    }
    // "a" and "b" were counted before; "c" and the sub-menu's data bring it to 4.
    EXPECT_EQ(deleted, 4) << "the rest go with the menu";
}

TEST_F(MenuTest, NoWheelMenusSwallowWheelEventsWhileTheyLive)
{
    WheelCounter target;
    target.resize(50, 50);
    {
        auto menu = std::make_unique<GuiMenu>(&m_Owner, nullptr);
        // Set before the menus are added, so that AddMenuFromResource makes them as
        // QMenuNoMouseWheel.
        menu->SetNoWheelMenus(true);
        GuiPopupMenu* top = menu->AddMenuFromResource(L"File", L"FileMenu", MenuTests::kMenuResource, nullptr);
        ASSERT_NE(qobject_cast<QMenuNoMouseWheel*>(top->GetMenuHandle().Get()), nullptr);
        // The target has nothing to do with the menu, and the menu is not even shown: its
        // existence is enough to keep wheel events from other widgets.
        SendWheel(&target);
        EXPECT_EQ(target.m_Wheels, 0);
    }
    SendWheel(&target);
    EXPECT_EQ(target.m_Wheels, 1) << "the filter goes with the menu";
}
