/*
 * Checks how clicks and menu actions reach the window layer as commands, dialog results or
 * callbacks. A recording window and a dialog result handler write into one log, so a test sees
 * both what was reported and in which order. The button cases load a form, give its buttons ids,
 * hand the form to the window and then click. Further tests cover buttons added after loading,
 * nested windows and menus, where a bridge object passes the actions on to a receiver.
 */
#include "TestSupport/Gui/RecordingWindow.h"
#include "TestSupport/Gui/TestForm.h"

#include "Gui/Windows/DialogResultHandler.h"
#include "Gui/Windows/MenuBarCallbackQObject.h"
#include "Gui/Windows/MenuBarCallbackReceiver.h"
#include "Gui/Windows/QtControlIds.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using TestSupport::EventLog;
using TestSupport::FindInForm;
using TestSupport::RecordingWindow;

namespace {

// Stands in for the menu bar's owner and logs the text of each action, so a call with a null
// action would crash here rather than pass unnoticed.
struct RecordingCallbacks : MenuBarCallbackReceiver
{
    EventLog log;

    void OnActionTriggered(QAction* action) override { log.push_back("triggered " + action->text().toStdString()); }
    void OnActionHovered(QAction* action) override { log.push_back("hovered " + action->text().toStdString()); }
};

// Records what the dialog layer's handler would be asked.
EventLog* g_DialogLog = nullptr;

// Installs the handler for one test and removes it again. The lambda captures nothing and finds
// its log through the global pointer, so two of these scopes must not overlap.
class DialogHandlerScope
{
public:
    explicit DialogHandlerScope(EventLog& log)
    {
        // Set before the handler is installed and cleared after it is removed, so the handler
        // never runs with a null log.
        g_DialogLog = &log;
        SetDialogResultHandler(
            [](ManagedWindow*, bool ok) { g_DialogLog->push_back(ok ? "dialog ok" : "dialog cancel"); });
    }
    ~DialogHandlerScope()
    {
        SetDialogResultHandler(nullptr);
        g_DialogLog = nullptr;
    }
};

// The test form 9941 over a recording window, which owns it.
struct FormRig
{
    explicit FormRig(bool dialog) : window(new RecordingWindow(log))
    {
        // The flag is in place before the form's widgets reach the window.
        window->m_IsDialog = dialog;
        TestSupport::LoadTestForm(*window, L"9941");
    }
    template <typename T>
    T* Find(const char* name)
    {
        return FindInForm<T>(*window, name);
    }

    // Declared before the window that writes to it, so it is built first and destroyed last.
    EventLog log;
    std::unique_ptr<RecordingWindow> window;
};

} // namespace

TEST(CommandBridges, ButtonsOfAWindowAndOfADialog)
{
    // In a dialog, ids 1 and 2 on a button outside the box turn into a result instead of a
    // command. Inside the box, an OK with id 1 leaves the report to the box alone, while a box
    // button without an id is reported twice: first the result, then a command with an empty name.
    struct Case
    {
        const char* trace;
        bool dialog;
        // Ids given to the box's OK button and to the named button (-1: as in the form).
        int okId;
        int namedButtonId;
        const char* clicked;
        EventLog expected;
    } cases[] = {
        {"a named button", false, -1, -1, "named", {"command 'namedButton'"}},
        {"a numbered button", false, -1, 1001, "named", {"command 1001", "commandid 1001"}},
        {"button 1 in a window", false, -1, 1, "named", {"command 1", "commandid 1"}},
        {"button 1 outside the box of a dialog ends it", true, -1, 1, "named", {"dialog ok"}},
        {"button 2 outside the box of a dialog cancels it", true, -1, 2, "named", {"dialog cancel"}},
        {"the box's OK with id 1: only the box reports", true, 1, -1, "ok", {"dialog ok"}},
        {"the box's OK without id: a command and the box", true, -1, -1, "ok", {"dialog ok", "command ''"}},
        {"the box's Cancel", true, 1, -1, "cancel", {"dialog cancel", "command ''"}},
        {"a window's button box ends nothing", false, 1, -1, "ok", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        EventLog log;
        DialogHandlerScope scope(log);
        auto window = std::make_unique<RecordingWindow>(log);
        window->m_IsDialog = c.dialog;
        // Ids are set before the form reaches the window, as a form file would carry them.
        GuiWindow loader;
        LoadForm(&loader, L"9941", nullptr);
        QWidget* form = loader.GetWidget().Get();
        auto* box = form->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        auto* named = form->findChild<QPushButton*>(QStringLiteral("namedButton"));
        if (c.okId >= 0)
            SetControlId(box->button(QDialogButtonBox::Ok), c.okId, nullptr);
        if (c.namedButtonId >= 0)
            SetControlId(named, c.namedButtonId, nullptr);
        window->SetWidget(GuiWidgetHandle(form));
        // The window now deletes the form, so each case starts with freshly loaded widgets.
        window->SetOwnsWidget(true);

        QAbstractButton* target = named;
        if (std::string(c.clicked) == "ok")
            target = box->button(QDialogButtonBox::Ok);
        else if (std::string(c.clicked) == "cancel")
            target = box->button(QDialogButtonBox::Cancel);
        target->click();
        EXPECT_EQ(log, c.expected);
    }
}

TEST(CommandBridges, OtherWidgetsAndLaterChildren)
{
    FormRig rig(false);
    QTest::mouseClick(rig.Find<QLabel>("appLabel"), Qt::LeftButton);
    // The click may log other events, so each line is tested only for starting with "command";
    // rfind with position 0 looks nowhere else.
    for (const std::string& line : rig.log)
        EXPECT_EQ(line.rfind("command", 0), std::string::npos) << "a label has nothing to report";
    rig.log.clear();

    auto* later = new QPushButton(QStringLiteral("Later"), rig.window->GetWidget().Get());
    SetControlId(later, 1200, nullptr);
    // The button is never shown, so the polish events that showing would bring are forced here,
    // and queued events are flushed. Both must happen before the click, or the window may not have
    // noticed the new child.
    later->ensurePolished();
    QApplication::sendPostedEvents();
    later->click();
    EXPECT_EQ(rig.log, EventLog({"command 1200", "commandid 1200"})) << "a child added later gets its bridge";

    rig.log.clear();
    auto* nested = rig.Find<QLabel>("nestedLabel");
    // Created beside the nested label, so its parent belongs to the nested window and not to the
    // outer form.
    auto* nestedButton = new QPushButton(nested->parentWidget());
    nestedButton->ensurePolished();
    QApplication::sendPostedEvents();
    nestedButton->click();
    EXPECT_TRUE(rig.log.empty()) << "a nested window's buttons are not the form's";
}

TEST(CommandBridges, Menus)
{
    RecordingCallbacks callbacks;
    QMenu menu;
    QAction* open = menu.addAction(QStringLiteral("Open"));
    MenuBarCallbackQObject bridge(&callbacks, &menu);
    open->trigger();
    open->hover();
    // Qt never sends a null action by itself; emitting one shows that the bridge drops it before
    // the receiver would use it.
    emit menu.triggered(nullptr);
    EXPECT_EQ(callbacks.log, EventLog({"triggered Open", "hovered Open"}));

    // Both bridges now listen to the same menu. One more trigger adds a third line from the first
    // bridge, and the one without a receiver adds none.
    MenuBarCallbackQObject silent(nullptr, &menu);
    open->trigger();
    EXPECT_EQ(callbacks.log.size(), 3u) << "only the bridge with a receiver reports";
}
