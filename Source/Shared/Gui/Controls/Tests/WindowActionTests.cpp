/*
 * Checks a window's actions and their keyboard shortcuts, from their creation by the manager to
 * being suppressed, restored, chosen and deleted. The fixture makes four actions from the provider
 * and hands out keys by action number. A typed key or a menu choice goes through the QAction to
 * the recorder, which logs lines the tests compare. The actions belong to the manager and pop-up
 * menus only share them, so the last tests destroy menu and manager in either order.
 */
#include "MenuFixture.h"

#include "Gui/Controls/WindowAction.h"
#include "Gui/Controls/WindowActionManager.h"
#include "Gui/Controls/WindowActionManagerCallback.h"
#include "Gui/Controls/WindowActionProvider.h"
#include "Gui/Controls/WindowQAction.h"
#include "Gui/Drawing/HotKeyTable.h"
#include "Gui/Windows/GuiWindow.h"
#include "TestSupport/Gui/MacHotKeys.h"

#include <QTest>
#include <QTimer>
#include <memory>

using MenuTests::Log;
using MenuTests::MenuTest;
using MenuTests::Narrow;

namespace {

using TestSupport::MacKey;
const uint32_t kCommandBit = TestSupport::kMacCommandBit;

const HotKeyCode kCommandS = MacKey(1, 'S', kCommandBit);
const HotKeyCode kCommandO = MacKey(31, 'O', kCommandBit);
const HotKeyCode kCommand1 = MacKey(18, '1', kCommandBit);
const HotKeyCode kReturn = MacKey(36, 13);

// Commands 0..3 are "Save" 500, "Open" 501, "First" 502, "Enter" 503.
class Commands : public WindowActionProvider
{
public:
    // The number indexes the table unchecked, so it has to be 0 to 3, which matches the count of 4
    // the fixture passes to CreateActions.
    Kel::String GetActionName(int number) override
    {
        static const wchar_t* const names[] = {L"Save", L"Open", L"First", L"Enter"};
        return names[number];
    }
    Kel::String GetActionExtraText(int number) override { return number == 0 ? L"to disk" : L""; }
    int FindActionNumber(int commandId) override { return commandId >= 500 && commandId < 504 ? commandId - 500 : -1; }
    int GetCommandId(int number) override { return 500 + number; }
};

// One object is both the manager's callback and the owner of the pop-ups, so both kinds of call
// land in one log and their order can be checked.
class RecordingWindow : public WindowActionManagerCallback, public MenuTests::RecordingOwner
{
public:
    void OnWindowAction(WindowAction* action, int number, bool shownInMenu) override
    {
        m_Log.push_back("action " + Narrow(action->GetName()) + " " + std::to_string(number) +
                        (shownInMenu ? " in menu" : ""));
    }
    void OnPopupMenuAboutToShow(GuiPopupMenu*, void* context) override
    {
        // The context is read as a C string, so a test that shows a menu with this recorder has to
        // pass one.
        m_Log.push_back("show " + std::string(static_cast<const char*>(context)));
    }
    void OnPopupMenuClosed(GuiPopupMenu*, void*) override { m_Log.push_back("closed"); }
};

class WindowActionTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        m_Widget = std::make_unique<QWidget>();
        m_Widget->resize(200, 100);
        m_Window = std::make_unique<GuiWindow>(GuiWidgetHandle(m_Widget.get()));
        m_Manager = std::make_unique<WindowActionManager>(m_Window.get(), &m_Recorder, nullptr);
        // The actions must exist before AssignShortcuts, which gives each key to the action whose
        // number is stored beside it.
        m_Manager->CreateActions(4, &m_Commands);
        HotKeyTable table;
        table.AddHotKey(kCommandS, 0);
        table.AddHotKey(kCommandO, 1);
        table.AddHotKey(kCommand1, 2);
        table.AddHotKey(kReturn, 3);
        m_Manager->AssignShortcuts(table);
    }
    void TearDown() override
    {
        // Goes in reverse order of creation: the manager was built on the window, and the window
        // wraps the widget.
        m_Manager.reset();
        m_Window.reset();
        m_Widget.reset();
    }
    QAction* Action(int number) { return m_Manager->GetAction(number)->GetQAction(); }
    std::string Shortcut(int number) { return Action(number)->shortcut().toString().toStdString(); }

    Commands m_Commands;
    RecordingWindow m_Recorder;
    std::unique_ptr<QWidget> m_Widget;
    std::unique_ptr<GuiWindow> m_Window;
    std::unique_ptr<WindowActionManager> m_Manager;
};

} // namespace

// A second manager on the same window adds to its actions: four from the fixture and three here
// make seven. Without a provider there are no command ids, so each action answers -1, yet a search
// for -1 finds none of them.
TEST_F(WindowActionTest, ActionsWithoutProviderAreNamedByNumber)
{
    WindowActionManager manager(m_Window.get(), &m_Recorder, nullptr);
    manager.CreateActions(3, nullptr);
    for (int number = 0; number < 3; ++number)
    {
        SCOPED_TRACE(number);
        WindowAction* action = manager.GetAction(number);
        EXPECT_EQ(Narrow(action->GetName()), "command " + std::to_string(number));
        EXPECT_EQ(action->GetCommandId(), -1);
        EXPECT_EQ(action->GetQAction()->objectName(), QStringLiteral("-1"));
        EXPECT_TRUE(IsConnectedToWindowActionManager(action->GetQAction()));
        EXPECT_EQ(GetWindowActionOfQAction(action->GetQAction()), action);
    }
    EXPECT_EQ(manager.GetAction(3), nullptr);
    EXPECT_EQ(manager.GetAction(-1), nullptr);
    EXPECT_EQ(manager.FindActionForCommand(-1), nullptr) << "no provider";
    manager.CreateActions(5, &m_Commands);
    EXPECT_EQ(manager.GetActionCount(), 3) << "made once";
    EXPECT_EQ(m_Widget->actions().size(), 7) << "every action is the window's";
    EXPECT_FALSE(manager.IsActionEnabled(9));
    EXPECT_EQ(GetWindowActionOfQAction(new QObject(m_Widget.get())), nullptr);
}

TEST_F(WindowActionTest, ShortcutsComeFromTheTable)
{
    // Qt's portable key text writes the Command key of macOS as Ctrl, so Command-S reads Ctrl+S.
    EXPECT_EQ(Shortcut(0), "Ctrl+S");
    EXPECT_EQ(Action(0)->shortcutContext(), Qt::WindowShortcut);
    // Text-editing keys are never shortcuts: digits (even with a modifier) and Return.
    EXPECT_EQ(Shortcut(2), "");
    EXPECT_EQ(Action(2)->shortcutContext(), Qt::WindowShortcut) << "Qt never gets context 4";
    EXPECT_EQ(Shortcut(3), "");
    // Tabs separate the fields: number, name, extra text, one that is empty here, and the
    // shortcut. A disabled action gets one more at the end.
    EXPECT_EQ(Narrow(m_Manager->GetAction(0)->Describe()), "0\tSave\tto disk\t\tCtrl+S");
    m_Manager->SetActionEnabled(1, false);
    EXPECT_EQ(Narrow(m_Manager->GetAction(1)->Describe()), "1\tOpen\t\t\tCtrl+O\tDisabled");
}

TEST_F(WindowActionTest, SuppressingAndRestoringShortcuts)
{
    HotKeyCode invalid;
    // Invalid and null entries are passed over, so of these three only Command-S is counted, the
    // key an action has.
    std::vector<HotKeyCode*> keys = {const_cast<HotKeyCode*>(&kCommandS), &invalid, nullptr};
    EXPECT_EQ(m_Manager->SuppressShortcuts(keys), 1);
    EXPECT_EQ(Shortcut(0), "");
    EXPECT_TRUE(m_Manager->IsShortcutSuppressed(kCommandS));
    EXPECT_FALSE(m_Manager->IsShortcutSuppressed(kCommandO));

    // Assigning again while suppressed keeps the key away.
    HotKeyTable table;
    table.AddHotKey(kCommandS, 0);
    table.AddHotKey(kCommandO, 1);
    m_Manager->AssignShortcuts(table);
    EXPECT_EQ(Shortcut(0), "");
    EXPECT_EQ(Shortcut(1), "Ctrl+O");

    m_Manager->RestoreSuppressedShortcuts();
    EXPECT_EQ(Shortcut(0), "Ctrl+S");
    EXPECT_FALSE(m_Manager->IsShortcutSuppressed(kCommandS));
    m_Manager->RestoreSuppressedShortcuts();
    EXPECT_EQ(Shortcut(0), "Ctrl+S") << "a second restore changes nothing";

    // An action with command id -1 loses the key the same way but never gets it back.
    WindowActionManager plain(m_Window.get(), nullptr, nullptr);
    plain.CreateActions(1, nullptr);
    // The key is set on the QAction directly, as this manager was given no table.
    plain.GetAction(0)->GetQAction()->setShortcut(kCommandO.ToQKeySequence());
    std::vector<HotKeyCode*> open = {const_cast<HotKeyCode*>(&kCommandO)};
    EXPECT_EQ(plain.SuppressShortcuts(open), 1);
    plain.RestoreSuppressedShortcuts();
    EXPECT_TRUE(plain.GetAction(0)->GetQAction()->shortcut().isEmpty());
}

// Only the first suppression may save the state. By the second one the shortcuts are empty and
// action 1 has another context; saving those would make the restore bring back no key and
// Qt::WidgetShortcut instead of Ctrl+O and Qt::ApplicationShortcut.
TEST_F(WindowActionTest, SuppressAllTwiceAndRestoreOnce)
{
    Action(1)->setShortcutContext(Qt::ApplicationShortcut);
    m_Manager->SuppressAllShortcuts();
    EXPECT_TRUE(m_Manager->IsShortcutSuppressed(kCommandO));
    EXPECT_TRUE(m_Manager->IsShortcutSuppressed(MacKey(2, 'D', kCommandBit))) << "every key";
    for (int number = 0; number < 4; ++number)
        EXPECT_TRUE(Action(number)->shortcut().isEmpty()) << number;
    Action(1)->setShortcutContext(Qt::WidgetShortcut);
    m_Manager->SuppressAllShortcuts();
    m_Manager->RestoreAllShortcuts();
    EXPECT_EQ(Shortcut(0), "Ctrl+S");
    EXPECT_EQ(Shortcut(1), "Ctrl+O");
    EXPECT_EQ(Action(1)->shortcutContext(), Qt::ApplicationShortcut) << "the first saved context";
    EXPECT_EQ(Action(0)->shortcutContext(), Qt::WindowShortcut);
    EXPECT_FALSE(m_Manager->IsShortcutSuppressed(kCommandO));
    m_Manager->RestoreAllShortcuts();
    EXPECT_EQ(Shortcut(1), "Ctrl+O");
}

TEST_F(WindowActionTest, ATypedShortcutAndAMenuChoiceReachTheWindow)
{
    m_Widget->show();
    QApplication::setActiveWindow(m_Widget.get());
    // Qt runs a window shortcut only while its window is active, so the key is typed after that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_Widget.get()));
    QTest::keyClick(m_Widget.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(m_Recorder.m_Log, Log({"action Save 0"}));

    // Shown in a pop-up: the window hears the action and the menu's command.
    m_Recorder.m_Log.clear();
    {
        GuiPopupMenu popup(&m_Recorder, L"Context", m_Manager.get());
        // 501 is a command of the manager, so the menu shows that action's own QAction; 42 isn't,
        // so its entry belongs to the menu alone.
        popup.AddItem(L"Open…", 501);
        popup.AddItem(L"Plain", 42);
        EXPECT_EQ(popup.GetMenuHandle().Get()->actions().first(), Action(1)) << "the window action is shared";
        EXPECT_EQ(Narrow(m_Manager->GetAction(1)->GetMenuText()), "Open…");
        Choose(Action(1));
        Settle();
        // The manager's callback hears the choice before the menu's owner hears the command.
        EXPECT_EQ(m_Recorder.m_Log, Log({"action Open 1 in menu", "command 501"}));

        // Removing takes the shared action out of the menu without deleting it.
        EXPECT_TRUE(popup.RemoveItem(501));
        EXPECT_EQ(popup.GetItemCount(), 1);
        EXPECT_NE(m_Manager->GetAction(1)->GetQAction(), nullptr) << "still the window's";
        EXPECT_FALSE(m_Manager->GetAction(1)->IsShownInMenu());
        // Back in the menu, so that the pop-up is destroyed while it still holds a shared action.
        popup.AddItem(L"Save", 500);
    }
    EXPECT_FALSE(m_Manager->GetAction(0)->IsShownInMenu()) << "the pop-up took itself out";
    EXPECT_TRUE(m_Widget->actions().contains(Action(0)));

    // The window-action manager's callback hears the menu's run.
    m_Recorder.m_Log.clear();
    GuiPopupMenu popup(&m_Recorder, L"Context", m_Manager.get());
    popup.AddItem(L"Save", 500);
    QMenu* menu = popup.GetMenuHandle().Get();
    // Show returns only after the menu has closed, so the closing is queued beforehand and runs
    // from the event loop inside Show.
    QTimer::singleShot(0, menu, [menu] { menu->close(); });
    static const char context[] = "here";
    popup.Show(true, const_cast<char*>(context));
    EXPECT_EQ(m_Recorder.m_Log, Log({"show here", "closed"}));
}

// The manager dies before the menu that shares its action. Save has to leave the menu then, while
// Plain, which isn't the manager's, stays.
TEST_F(WindowActionTest, ActionsDeletedUnderMenusLeaveThemWhole)
{
    GuiPopupMenu popup(&m_Recorder, L"Context", m_Manager.get());
    popup.AddItem(L"Save", 500);
    popup.AddItem(L"Plain", 42);
    m_Manager.reset();
    EXPECT_EQ(popup.GetItemCount(), 1) << "the action left the menu with its manager";
    EXPECT_EQ(popup.GetItemIdAt(0), 42);
}
