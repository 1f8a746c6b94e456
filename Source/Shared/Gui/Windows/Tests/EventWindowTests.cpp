/*
 * Checks how an EventWindow turns the Qt events of its widget into framework calls. Helpers build
 * events and send them straight through QApplication, where the window's filter sees them before
 * the widget does; a RecordingWindow writes its callbacks as text lines to an EventLog, which the
 * tests compare with the expected lines. Its hook is called with a line and can change or even
 * delete the window in the middle of a delivery. Chord clicks are the timed part: a press waiting
 * for its partner may arrive through a timer, so those tests run the event loop before reading the
 * log.
 */
#include "TestSupport/Gui/RecordingWindow.h"

#include "Gui/Windows/EventWindowListenerQObject.h"
#include "Gui/Windows/QGuiMimeData.h"

#include "TestSupport/Gui/PixelHelpers.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>
#include <climits>
#include <gtest/gtest.h>
#include <memory>

using TestSupport::EventLog;
using TestSupport::RecordingWindow;

namespace {

// Long enough for the 50 ms chord timer on a loaded machine, short enough to fail fast.
const int kTimerWaitMs = 5000;

// Follows Qt's convention for the two button arguments: button is the one that changed, buttons
// the state after the change. The event is sent, not posted, so handlers have run when this
// returns.
void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers, QPoint position)
{
    QMouseEvent event(type, position, target->mapToGlobal(position), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

// The held set must already contain the pressed button, as in a real press. The default position
// is what shows up as "1,2" in the expected lines.
void Press(QWidget* target, Qt::MouseButton button, Qt::MouseButtons held, QPoint position = QPoint(1, 2))
{
    SendMouse(target, QEvent::MouseButtonPress, button, held, Qt::NoModifier, position);
}

// Here the held set must no longer contain the released button.
void Release(QWidget* target, Qt::MouseButton button, Qt::MouseButtons held, QPoint position = QPoint(1, 2))
{
    SendMouse(target, QEvent::MouseButtonRelease, button, held, Qt::NoModifier, position);
}

// A widget and a recording window over it; the window may be deleted by its hook.
struct Rig
{
    Rig() : widget(new QWidget()), window(new RecordingWindow(log, widget.get()))
    {
        widget->resize(200, 100);
        // QApplication drops a move without held buttons when the widget does not track the mouse,
        // so the tests that send such moves depend on this.
        window->SetMouseTracking(true);
    }

    // The order matters: the window is built from the log and the widget, so both come first.
    // Destruction runs in reverse, and the log is still readable after a hook has deleted the
    // window.
    EventLog log;
    std::unique_ptr<QWidget> widget;
    std::unique_ptr<RecordingWindow> window;
};

// Drags the data onto the widget and drops it there, as Qt delivers a drag: the drop
// goes to the widget that accepted the drag's entry.
void DragAndDrop(QWidget* widget, const QMimeData* mime, QPoint at)
{
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
}

bool WaitForLogSize(const EventLog& log, size_t size)
{
    // Processes events while waiting, which lets the chord timer fire, and returns as soon as
    // enough lines are there. More lines than asked for also count, so callers compare the full
    // log afterwards.
    return QTest::qWaitFor([&] { return log.size() >= size; }, kTimerWaitMs);
}

} // namespace

TEST(EventWindow, BindsItsWidgetWithFilterAndTracking)
{
    QWidget tracked;
    EventWindow over{GuiWidgetHandle(&tracked)};
    EXPECT_TRUE(tracked.hasMouseTracking()) << "a window made over a widget tracks the mouse";

    EventLog log;
    QWidget later;
    // Made without a widget, so the first press on the later one has no filter to pass and leaves
    // the log empty.
    RecordingWindow window(log);
    Press(&later, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(log.empty());
    window.SetWidget(GuiWidgetHandle(&later));
    EXPECT_FALSE(later.hasMouseTracking()) << "attaching leaves mouse tracking as it is";
    Press(&later, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(log, EventLog({"down 1 - 1,2"}));

    // The old widget is pressed first after the change: a filter left behind on it would add a
    // second "down 1" before the "down 4".
    QWidget replacement;
    window.SetWidget(GuiWidgetHandle(&replacement));
    Press(&later, Qt::LeftButton, Qt::LeftButton);
    Press(&replacement, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(log, EventLog({"down 1 - 1,2", "down 4 - 1,2"})) << "the filter moved to the new widget";
}

TEST(EventWindow, FocusPolicyCodes)
{
    QWidget widget;
    widget.setFocusPolicy(Qt::NoFocus);
    EventWindow window{GuiWidgetHandle(&widget)};
    EXPECT_EQ(window.GetFocusPolicy(), EventWindow::FOCUS_NONE);
    window.SetFocusPolicy(EventWindow::FOCUS_STRONG);
    EXPECT_EQ(widget.focusPolicy(), Qt::StrongFocus);
    // 9 matches none of the codes, so the strong policy set just before must survive.
    window.SetFocusPolicy(9);
    EXPECT_EQ(widget.focusPolicy(), Qt::StrongFocus) << "an unknown code changes nothing";
    // Moves the policy once more, so that restoring has to go back to the very first policy and
    // not to the previous one.
    window.SetFocusPolicy(EventWindow::FOCUS_WHEEL);
    window.SetFocusPolicy(EventWindow::FOCUS_INITIAL);
    EXPECT_EQ(widget.focusPolicy(), Qt::NoFocus) << "5 restores the policy the widget had at first";

    // Without a widget there is no policy to read, and the answer is FOCUS_OTHER. That state is
    // what the constructor records, so a widget attached later keeps its own policy.
    EventWindow bare;
    EXPECT_EQ(bare.GetFocusPolicy(), EventWindow::FOCUS_OTHER);
    QWidget attached;
    attached.setFocusPolicy(Qt::ClickFocus);
    bare.SetWidget(GuiWidgetHandle(&attached));
    bare.SetFocusPolicy(EventWindow::FOCUS_INITIAL);
    EXPECT_EQ(attached.focusPolicy(), Qt::ClickFocus) << "recorded without widget: nothing to restore";
}

TEST(EventWindow, MouseEventsAsTheFrameworkSeesThem)
{
    // Expected lines hold the action, the buttons, the modifiers ("-" for none) and the position.
    // The framework counts left as 1, middle as 2 and right as 4, whereas Qt has right as 2 and
    // middle as 4, so these two must be swapped. A move with left and right held therefore gives 1
    // + 4 = 5. A Meta-click loses its modifier when it becomes a right click; with Shift added it
    // stays left and keeps both, "SM".
    struct Case
    {
        const char* trace;
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons held;
        Qt::KeyboardModifiers modifiers;
        const char* expected;
    } cases[] = {
        {"left press", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, "down 1 - 10,20"},
        {"right press with shift", QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier,
         "down 4 S 10,20"},
        {"middle press", QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier,
         "down 2 - 10,20"},
        {"extra buttons", QEvent::MouseButtonPress, Qt::ExtraButton2, Qt::ExtraButton1 | Qt::ExtraButton2,
         Qt::NoModifier, "down 24 - 10,20"},
        {"release names the button released", QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton,
         Qt::NoModifier, "up 4 - 10,20"},
        {"move with both held", QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier,
         "move 5 - 10,20"},
        {"tracked move", QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::AltModifier, "move 0 A 10,20"},
        {"left double click", QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
         "double 1 - 10,20"},
        {"right double click is a press", QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton, Qt::NoModifier,
         "down 4 - 10,20"},
        {"Meta-click is a right click", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::MetaModifier,
         "down 4 - 10,20"},
        {"Meta with shift stays left", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
         Qt::MetaModifier | Qt::ShiftModifier, "down 1 SM 10,20"},
        {"Ctrl-click stays left", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier,
         "down 1 C 10,20"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        // A new rig for each case, so no state or line carries over from the case before.
        Rig rig;
        SendMouse(rig.widget.get(), c.type, c.button, c.held, c.modifiers, QPoint(10, 20));
        EXPECT_EQ(rig.log, EventLog({c.expected}));
    }
}

TEST(EventWindow, UnwantedDoubleClickIsAConsumedPress)
{
    Rig rig;
    rig.window->m_WantsDoubleClicks = false;
    QMouseEvent event(QEvent::MouseButtonDblClick, QPoint(3, 4), QPoint(3, 4), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Clears the accepted flag, so that finding it set afterwards proves it was accepted during
    // delivery. The double click is taken over as a press and does not go on to the widget.
    event.ignore();
    QApplication::sendEvent(rig.widget.get(), &event);
    EXPECT_EQ(rig.log, EventLog({"down 1 - 3,4"}));
    EXPECT_TRUE(event.isAccepted());
}

TEST(EventWindow, MouseLimitClampsPointerPositionsOnly)
{
    // The rectangle is given as left, top, right, bottom, and both ends belong to the allowed
    // range. For 5,50 the x rises to 10 and the y drops to 40. With the inverted limit, x = 20 is
    // first lowered to the right edge 10 and then raised to the left edge 30, so left and top win.
    // The extreme limit must pass -7,7 unchanged, with no overflow on the way.
    struct Case
    {
        const char* trace;
        GuiRect limit;
        QPoint at;
        const char* expected;
    } cases[] = {
        {"below and left", GuiRect(10, 20, 30, 40), QPoint(5, 50), "down 1 - 10,40"},
        {"edges included", GuiRect(10, 20, 30, 40), QPoint(30, 40), "down 1 - 30,40"},
        {"inverted limit settles on left and top", GuiRect(30, 40, 10, 20), QPoint(20, 30), "down 1 - 30,40"},
        {"extreme limit", GuiRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), QPoint(-7, 7), "down 1 - -7,7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        Rig rig;
        rig.window->SetMouseLimitRect(c.limit);
        Press(rig.widget.get(), Qt::LeftButton, Qt::LeftButton, c.at);
        EXPECT_EQ(rig.log, EventLog({c.expected}));
    }

    Rig rig;
    rig.window->SetMouseLimitRect(GuiRect(10, 20, 30, 40));
    // The local position 1,1 and the screen position 500,600 both lie outside the limit. The wheel
    // line must show the screen position untouched, and after the limit is cleared the press at
    // 1,1 stays where it is as well.
    QWheelEvent wheel(QPointF(1, 1), QPointF(500, 600), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(rig.widget.get(), &wheel);
    rig.window->ClearMouseLimitRect();
    Press(rig.widget.get(), Qt::LeftButton, Qt::LeftButton, QPoint(1, 1));
    EXPECT_EQ(rig.log, EventLog({"wheel 100 V - 500,600", "down 1 - 1,1"}));
}

TEST(EventWindow, ChordClicks)
{
    {
        SCOPED_TRACE("a middle press is not held back");
        Rig rig;
        rig.window->EnableChordClicks(true);
        // Chords are made of left and right, so a middle press has no partner to wait for and is
        // logged before any event loop runs.
        Press(rig.widget.get(), Qt::MiddleButton, Qt::MiddleButton);
        EXPECT_EQ(rig.log, EventLog({"down 2 - 1,2"}));
    }
    {
        SCOPED_TRACE("left, then right while left is held: one middle click");
        Rig rig;
        rig.window->EnableChordClicks(true);
        Press(rig.widget.get(), Qt::LeftButton, Qt::LeftButton, QPoint(5, 5));
        EXPECT_TRUE(rig.log.empty()) << "held back for the other button";
        // Completes the chord: the waiting left press is dropped and one middle press is delivered
        // at the position of this second press, 6,6. The releases are not merged and keep their
        // own buttons, 1 and 4.
        Press(rig.widget.get(), Qt::RightButton, Qt::LeftButton | Qt::RightButton, QPoint(6, 6));
        Release(rig.widget.get(), Qt::LeftButton, Qt::RightButton);
        Release(rig.widget.get(), Qt::RightButton, Qt::NoButton);
        EXPECT_EQ(rig.log, EventLog({"down 2 - 6,6", "up 1 - 1,2", "up 4 - 1,2"}));
        // Waits well past the chord interval, so a timer still running for the left press would
        // have added a fourth line by now.
        QTest::qWait(3 * EventWindowListenerQObject::kChordIntervalMs);
        EXPECT_EQ(rig.log.size(), 3u) << "the dropped left press never comes";
    }
    {
        SCOPED_TRACE("a lone press comes with the timer, the release behind it");
        Rig rig;
        rig.window->EnableChordClicks(true);
        Press(rig.widget.get(), Qt::RightButton, Qt::RightButton);
        // Comes while the press is still waiting. Delivering it at once would put "up" before
        // "down", so it queues behind the press and both follow when the timer fires.
        Release(rig.widget.get(), Qt::RightButton, Qt::NoButton);
        EXPECT_TRUE(rig.log.empty());
        ASSERT_TRUE(WaitForLogSize(rig.log, 2));
        EXPECT_EQ(rig.log, EventLog({"down 4 - 1,2", "up 4 - 1,2"}));
    }
    {
        SCOPED_TRACE("switched off: what waited is delivered at once");
        Rig rig;
        rig.window->EnableChordClicks(true);
        Press(rig.widget.get(), Qt::LeftButton, Qt::LeftButton);
        // Has to empty the queue before it returns; no event loop runs between this call and the
        // check. The next press then meets no delay and makes the second line directly.
        rig.window->EnableChordClicks(false);
        EXPECT_EQ(rig.log, EventLog({"down 1 - 1,2"}));
        Press(rig.widget.get(), Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(rig.log.size(), 2u);
    }
}

// The queue holds a press, a release and a move when the timer starts to deliver it. Switching
// chords off from inside the first delivery empties the same queue again, one call deeper. The
// events still waiting must then come once, in their order, whichever of the two calls delivers
// them.
TEST(EventWindow, HandlerSwitchingChordsDuringDeliveryGetsEveryEventOnce)
{
    struct Case
    {
        const char* trace;
        bool onAgain;
    } cases[] = {{"switched off", false}, {"switched off and on again", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        Rig rig;
        RecordingWindow* window = rig.window.get();
        window->EnableChordClicks(true);
        window->m_Hook = [&](const std::string& line) {
            // True for lines that do not start with "down", so the switching happens on the press
            // and not again on the release or the move.
            if (line.rfind("down", 0) != 0)
                return;
            window->EnableChordClicks(false);
            if (c.onAgain)
                window->EnableChordClicks(true);
        };
        Press(rig.widget.get(), Qt::LeftButton, Qt::LeftButton);
        Release(rig.widget.get(), Qt::LeftButton, Qt::NoButton);
        // Queued behind the press like the release; delivered at once, it would stand first in the
        // log.
        SendMouse(rig.widget.get(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, QPoint(9, 9));
        ASSERT_TRUE(WaitForLogSize(rig.log, 3));
        // Three lines are already there, and the extra wait gives a repeated delivery time to show
        // up.
        QTest::qWait(3 * EventWindowListenerQObject::kChordIntervalMs);
        EXPECT_EQ(rig.log, EventLog({"down 1 - 1,2", "up 1 - 1,2", "move 0 - 9,9"}));
    }

    Rig rig;
    RecordingWindow* window = rig.window.get();
    window->EnableChordClicks(true);
    // The same idea for a completed chord: chords go off while the middle press is being
    // delivered. The left press must not come back from the queue, and the following release
    // passes directly.
    window->m_Hook = [&](const std::string& line) {
        if (line == "down 2 - 1,2")
            window->EnableChordClicks(false);
    };
    Press(rig.widget.get(), Qt::LeftButton, Qt::LeftButton);
    Press(rig.widget.get(), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    Release(rig.widget.get(), Qt::LeftButton, Qt::RightButton);
    EXPECT_EQ(rig.log, EventLog({"down 2 - 1,2", "up 1 - 1,2"})) << "a chord flush switched off";
}

// The hook deletes the window as soon as the given line is logged. After that line nothing may
// touch the window again, so each case expects that one line and no other, although the code has
// more to deliver: a key release, a queued release, the parent's focus notice, OnSize or
// OnCommandId.
TEST(EventWindow, HandlerMayDeleteItsWindow)
{
    struct Case
    {
        const char* trace;
        const char* deletingLine;
        std::function<void(Rig&)> act;
        EventLog expected;
    } cases[] = {
        {"on a press",
         "down 1 - 1,2",
         [](Rig& rig) { Press(rig.widget.get(), Qt::LeftButton, Qt::LeftButton); },
         {"down 1 - 1,2"}},
        {"on a press the chord timer delivers",
         "down 1 - 1,2",
         [](Rig& rig) {
             rig.window->EnableChordClicks(true);
             Press(rig.widget.get(), Qt::LeftButton, Qt::LeftButton);
             // Waits in the queue behind the press. It must be discarded with the window, so no
             // "up" line follows.
             Release(rig.widget.get(), Qt::LeftButton, Qt::NoButton);
             // Runs the event loop long enough for the timer to deliver the press, which deletes
             // the window from within the timer's own call.
             QTest::qWait(4 * EventWindowListenerQObject::kChordIntervalMs);
         },
         {"down 1 - 1,2"}},
        {"on a chord",
         "down 2 - 1,2",
         [](Rig& rig) {
             rig.window->EnableChordClicks(true);
             Press(rig.widget.get(), Qt::LeftButton, Qt::LeftButton);
             Press(rig.widget.get(), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
         },
         {"down 2 - 1,2"}},
        {"on a key",
         "keydown 65 - x1",
         [](Rig& rig) { QTest::keyClick(rig.widget.get(), Qt::Key_A); },
         {"keydown 65 - x1"}},
        {"on focus, before the parent hears of it",
         "focusin",
         [](Rig& rig) {
             QFocusEvent focus(QEvent::FocusIn);
             QApplication::sendEvent(rig.widget.get(), &focus);
         },
         {"focusin"}},
        {"on a resize, before OnSize",
         "resizerect 50,40",
         [](Rig& rig) {
             QResizeEvent resize(QSize(50, 40), QSize(200, 100));
             QApplication::sendEvent(rig.widget.get(), &resize);
         },
         {"resizerect 50,40"}},
        {"on a command, before OnCommandId",
         "command 1001",
         [](Rig& rig) { rig.window->DispatchCommand(1001); },
         {"command 1001"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        Rig rig;
        const std::string deletingLine = c.deletingLine;
        // The line is copied into the hook, while the rig is captured by reference and outlives
        // the window. The reset comes last in the hook, since it also destroys the window the hook
        // belongs to.
        rig.window->m_Hook = [&rig, deletingLine](const std::string& line) {
            if (line == deletingLine)
                rig.window.reset();
        };
        c.act(rig);
        // Shows that the hook really ran; without this, a case whose deleting line never came
        // could pass unnoticed.
        EXPECT_EQ(rig.window, nullptr);
        EXPECT_EQ(rig.log, c.expected);
    }
}

TEST(EventWindow, KeysWithTheirHotKeys)
{
    Rig rig;
    QTest::keyClick(rig.widget.get(), Qt::Key_A);
    // Caps Lock is pressed and released here, yet neither event may leave a line, so the log ends
    // with the key A.
    QTest::keyClick(rig.widget.get(), Qt::Key_CapsLock);
    EXPECT_EQ(rig.log, EventLog({"keydown 65 - x1", "keyup 65 -"})) << "Caps Lock has no hot key";

    rig.log.clear();
    // QTest presses and releases Control around the B. The press of Control still carries no
    // modifier and its release still carries one, which is why the log begins with "modifiers -"
    // and ends with "modifiers C".
    QTest::keyClick(rig.widget.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(rig.log, EventLog({"modifiers -", "keydown 66 C x1", "keyup 66 C", "modifiers C"}));
}

// The window's filter runs before the line edit handles the key. When the window reports the key
// as consumed the text stays empty; otherwise the edit receives it and types "x".
TEST(EventWindow, AConsumedKeyNeverReachesTheWidget)
{
    for (bool consumed : {true, false})
    {
        SCOPED_TRACE(consumed ? "consumed" : "passed on");
        EventLog log;
        QLineEdit edit;
        RecordingWindow window(log, &edit);
        window.m_KeysConsumed = consumed;
        QTest::keyClick(&edit, Qt::Key_X);
        EXPECT_EQ(edit.text(), consumed ? QString() : QStringLiteral("x"));
    }
}

// Before a shortcut fires, Qt asks the focus widget with a ShortcutOverride event. If the window
// keeps the key, the action is not triggered and the key arrives as a normal press. The two
// outcomes exclude each other, so both are checked in each round.
TEST(EventWindow, AWindowMayTakeAShortcutsKey)
{
    for (bool allowed : {true, false})
    {
        SCOPED_TRACE(allowed ? "shortcut allowed" : "key kept by the window");
        Rig rig;
        rig.window->m_AllowsShortcuts = allowed;
        QAction action(rig.widget.get());
        action.setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
        action.setShortcutContext(Qt::WindowShortcut);
        rig.widget->addAction(&action);
        int triggered = 0;
        QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
        rig.widget->show();
        QApplication::setActiveWindow(rig.widget.get());
        // A window shortcut works in the active window, so going on without activation would make
        // the trigger count meaningless.
        ASSERT_TRUE(QTest::qWaitForWindowActive(rig.widget.get()));
        rig.widget->setFocus();

        QTest::keyClick(rig.widget.get(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(triggered, allowed ? 1 : 0);
        // Searches the log instead of comparing all of it, because showing, activating and
        // focusing the widget can leave lines too. 83 is the key code of S.
        const bool keyArrived = std::find(rig.log.begin(), rig.log.end(), "keydown 83 C x1") != rig.log.end();
        EXPECT_EQ(keyArrived, !allowed);
    }
}

// Qt counts 120 per wheel notch and the framework 100, so the step is the angle times 100 divided
// by 120, cut toward zero: 60 gives 50 and 1 gives 0. For INT_MAX the product no longer fits in 32
// bits; the expected 1789569705 needs a wider intermediate value. A horizontal angle is marked H,
// a vertical one V.
TEST(EventWindow, WheelSteps)
{
    struct Case
    {
        QPoint angle;
        const char* expected;
    } cases[] = {
        {QPoint(0, 120), "wheel 100 V - 300,400"},
        {QPoint(0, -240), "wheel -200 V - 300,400"},
        {QPoint(0, 60), "wheel 50 V - 300,400"},
        {QPoint(-120, 0), "wheel -100 H - 300,400"},
        {QPoint(0, 1), "wheel 0 V - 300,400"},
        {QPoint(0, INT_MAX), "wheel 1789569705 V - 300,400"},
        {QPoint(0, INT_MIN), "wheel -1789569706 V - 300,400"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        Rig rig;
        QWheelEvent wheel(QPointF(1, 1), QPointF(300, 400), QPoint(), c.angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(rig.widget.get(), &wheel);
        EXPECT_EQ(rig.log, EventLog({c.expected}));
    }
}

TEST(EventWindow, ItemViewViewportEventsAreMappedAndNeverConsumed)
{
    QListWidget view;
    view.resize(200, 200);
    QWidget* viewport = view.viewport();
    // Installed before the window's filter, so it runs after it.
    struct Counter : QObject
    {
        // Counts the double clicks that get past the window's filter.
        int presses = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonDblClick)
                ++presses;
            // Passes the event on, so that counting it does not change what the viewport receives.
            return false;
        }
    } counter;
    viewport->installEventFilter(&counter);
    EventLog log;
    RecordingWindow window(log, &view);
    // On a plain widget this setting makes the window consume the double click. For an item view's
    // viewport the window still logs a press, but the event must go on, or the view would lose it.
    window.m_WantsDoubleClicks = false;

    // The window belongs to the view, so the viewport's position has to be shifted by the frame.
    // The next check makes sure the two positions differ; if they were equal, a forgotten mapping
    // would go unseen.
    const QPoint inView = viewport->mapTo(&view, QPoint(5, 6));
    ASSERT_NE(inView, QPoint(5, 6)) << "the viewport sits inside the frame";
    SendMouse(viewport, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    EXPECT_EQ(log, EventLog({"down 1 - " + TestSupport::Point(inView.x(), inView.y())}));
    EXPECT_EQ(counter.presses, 1) << "the viewport still got the double click";
}

TEST(EventWindow, DropsCarryLocalFilesInOrder)
{
    // The web address is left out and the two files keep their order. A space stays a space in the
    // path. QUrl lowers the scheme to "file", so the upper-case spelling counts as local too. A
    // drag without URLs still ends in a drop, with an empty list.
    struct Case
    {
        const char* trace;
        QList<QUrl> urls;
        const char* expected;
    } cases[] = {
        {"two files and a web page",
         {QUrl::fromLocalFile("/tmp/a.txt"), QUrl("https://example.invalid/page"), QUrl::fromLocalFile("/tmp/b c.txt")},
         "drop 7,8 [/tmp/a.txt|/tmp/b c.txt]"},
        {"a scheme written FILE", {QUrl("FILE:///tmp/upper.txt")}, "drop 7,8 [/tmp/upper.txt]"},
        {"no URLs", {}, "drop 7,8 []"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        Rig rig;
        rig.widget->setAcceptDrops(true);
        rig.window->m_AcceptsDrags = true;
        QMimeData mime;
        mime.setUrls(c.urls);
        DragAndDrop(rig.widget.get(), &mime, QPoint(7, 8));
        ASSERT_FALSE(rig.log.empty());
        // The drag's entry is logged before the drop, so the last line is the one to compare.
        EXPECT_EQ(rig.log.back(), c.expected);
    }

    Rig rig;
    rig.widget->setAcceptDrops(true);
    rig.window->m_AcceptsDrags = true;
    QList<QUrl> many;
    // The number in each name equals its index, so the first, the last and one entry in the middle
    // show a lost or misplaced file in a large drop.
    for (int i = 0; i < 5000; ++i)
        many.append(QUrl::fromLocalFile(QStringLiteral("/tmp/f%1").arg(i)));
    QMimeData mime;
    mime.setUrls(many);
    DragAndDrop(rig.widget.get(), &mime, QPoint(1, 1));
    // Must hold before the files are read, as the reference below points into the drop data.
    ASSERT_TRUE(rig.window->m_LastDrop);
    const std::vector<Kel::String>& files = rig.window->m_LastDrop->GetFiles();
    ASSERT_EQ(files.size(), 5000u);
    EXPECT_EQ(files.front(), Kel::String(L"/tmp/f0"));
    EXPECT_EQ(files[4321], Kel::String(L"/tmp/f4321"));
    EXPECT_EQ(files.back(), Kel::String(L"/tmp/f4999"));
}

TEST(EventWindow, DragAndDropFlow)
{
    Rig rig;
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/x")});
    // The window would accept, but a new QWidget has drops switched off, and the widget's setting
    // decides.
    rig.window->m_AcceptsDrags = true;
    DragAndDrop(rig.widget.get(), &mime, QPoint(1, 1));
    EXPECT_TRUE(rig.log.empty()) << "a widget that takes no drops hears of none";
    {
        SCOPED_TRACE("the filter itself, handed a drop");
        // Calling a second listener directly goes around QApplication's own handling of drags. The
        // filter must therefore check the widget's setting itself, and it returns false so the
        // event passes on.
        EventWindowListenerQObject listener(rig.window.get());
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        EXPECT_FALSE(listener.eventFilter(rig.widget.get(), &drop));
        EXPECT_TRUE(rig.log.empty());
    }

    rig.widget->setAcceptDrops(true);
    // Refused first, accepted second: the move and the leave sent afterwards need a widget that
    // has accepted the drag's entry.
    for (bool accepts : {false, true})
    {
        SCOPED_TRACE(accepts ? "accepted" : "refused");
        rig.window->m_AcceptsDrags = accepts;
        QDragEnterEvent enter(QPoint(2, 3), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Sets an action that is not the proposed one, so the equality checked below can be
        // reached only if accepting the entry puts the proposed action back.
        enter.setDropAction(Qt::LinkAction);
        QApplication::sendEvent(rig.widget.get(), &enter);
        EXPECT_EQ(enter.isAccepted(), accepts);
        if (accepts)
        {
            EXPECT_EQ(enter.dropAction(), enter.proposedAction());
        }
    }
    QDragMoveEvent move(QPoint(4, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.widget.get(), &move);
    QDragLeaveEvent leave;
    QApplication::sendEvent(rig.widget.get(), &leave);
    // The refused entry is logged as well, since the window has to be asked before it can refuse;
    // hence two equal "dragenter" lines.
    EXPECT_EQ(rig.log,
              EventLog({"dragenter 2,3 [/tmp/x]", "dragenter 2,3 [/tmp/x]", "dragmove 4,5 [/tmp/x]", "dragleave"}));

    auto shared = std::make_shared<GuiDropData>();
    shared->AddFile(L"/from/another/window");
    QGuiMimeData own(shared);
    rig.window->m_AcceptsDrags = true;
    DragAndDrop(rig.widget.get(), &own, QPoint(1, 1));
    // Compares the pointers: the window gets the very object the drag was started with, not a new
    // one filled from the list of URLs.
    EXPECT_EQ(rig.window->m_LastDrop, shared) << "a framework drag hands over its own data";
}

TEST(EventWindow, DragWithoutWidgetStartsNothing)
{
    EventWindow window;
    // There is no widget to start the drag from, so the call returns 0 at once and does not wait
    // for a drop.
    EXPECT_EQ(window.DoDragDrop(std::make_shared<GuiDropData>(), EventWindow::DROP_COPY), 0);
}

TEST(EventWindow, DynamicToolTipsArePlainText)
{
    Rig rig;
    rig.widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.widget.get()));
    // Removes what showing the widget may have logged, so the tooltip request is compared alone.
    rig.log.clear();
    rig.window->SetToolTipMode(true);
    // Looks like markup on purpose: shown as rich text, the tags would vanish and the name would
    // turn bold.
    rig.window->m_ToolTip = L"<b>lab-pc</b> & co";
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 6), rig.widget->mapToGlobal(QPoint(5, 6)));
    QApplication::sendEvent(rig.widget.get(), &help);
    EXPECT_EQ(rig.log, EventLog({"tooltip 5,6"}));
    ASSERT_TRUE(QToolTip::isVisible());
    // The tooltip holds an HTML form of the text. Reading it through a document gives what the
    // user sees, and that must be the original characters, tags and ampersand included.
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("<b>lab-pc</b> & co"));

    rig.window->m_ToolTip = Kel::String();
    QHelpEvent empty(QEvent::ToolTip, QPoint(5, 6), rig.widget->mapToGlobal(QPoint(5, 6)));
    QApplication::sendEvent(rig.widget.get(), &empty);
    // Qt may hide a tooltip with a delay, so the check waits for it instead of testing at once.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, kTimerWaitMs)) << "an empty text hides it";
}

TEST(EventWindow, ToolTipModes)
{
    Rig rig;
    rig.widget->setToolTip(QStringLiteral("the widget's own"));
    // The widget's own tooltip does not count as the window's: the mode is none, the text is
    // empty, and a tooltip event reaches the widget without a line in the log.
    EXPECT_EQ(rig.window->GetToolTipMode(), ToolTipCallback::TOOLTIP_NONE);
    EXPECT_EQ(rig.window->GetToolTip(), Kel::String());
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    QApplication::sendEvent(rig.widget.get(), &help);
    EXPECT_TRUE(rig.log.empty()) << "mode 0 asks the window nothing";

    rig.window->SetToolTip(L"static text");
    EXPECT_EQ(rig.window->GetToolTip(), Kel::String(L"static text"));
    rig.window->SetToolTipMode(true);
    EXPECT_EQ(rig.window->GetToolTip(), Kel::String()) << "mode 2 has no static text";
    rig.window->SetText(L"window text");
    // Back to fixed text, which now is the window's text; the "static text" set earlier does not
    // return. Switching tooltips off afterwards hides this text from GetToolTip too.
    rig.window->SetToolTipMode(false);
    EXPECT_EQ(rig.window->GetToolTip(), Kel::String(L"window text"));
    rig.window->DisableToolTips();
    EXPECT_EQ(rig.window->GetToolTip(), Kel::String());
}

TEST(EventWindow, FocusResizeCloseAndActivation)
{
    EventLog parentLog;
    RecordingWindow parent(parentLog);
    // Names a parent window directly, without a parent widget, so the test can see which events
    // are passed up.
    struct Child : RecordingWindow
    {
        Child(EventLog& log, QWidget* widget, GuiWindow* parent) : RecordingWindow(log, widget), m_Parent(parent) {}
        GuiWindow* GetParentWindow() override { return m_Parent; }
        GuiWindow* m_Parent;
    };
    EventLog log;
    QWidget widget;
    Child child(log, &widget, &parent);

    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&widget, &in);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&widget, &out);
    // Sent by hand, so the logged 50,40 comes from the event and the widget itself is not resized.
    // One resize makes two callbacks, the rectangle first and the size second.
    QResizeEvent resize(QSize(50, 40), QSize(10, 10));
    QApplication::sendEvent(&widget, &resize);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&widget, &activate);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&widget, &deactivate);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&widget, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
    // Compared before the widget is shown, because showing it would add lines of its own. Of all
    // these events, the parent hears of the focus changes alone.
    EXPECT_EQ(log, EventLog({"focusin", "focusout", "resizerect 50,40", "size 50,40", "activate", "deactivate", "enter",
                             "leave"}));
    EXPECT_EQ(parentLog, EventLog({"childfocusin", "childfocusout"}));

    widget.show();
    // The window decides whether the close event is accepted, and close() returns false when it is
    // not.
    child.m_AllowsClose = false;
    EXPECT_FALSE(widget.close());
    EXPECT_TRUE(widget.isVisible()) << "a refused close keeps the window open";
    child.m_AllowsClose = true;
    EXPECT_TRUE(widget.close());
    EXPECT_FALSE(widget.isVisible());
}

// When the window paints, the event is consumed and the widget's paintEvent does not run. With a
// null colour the base class handles the call, leaves the surface alone and lets the widget paint
// its green.
TEST(EventWindow, PaintsThroughItsSurface)
{
    // Paints itself green, and counts how often.
    struct GreenWidget : QWidget
    {
        int ownPaints = 0;
        void paintEvent(QPaintEvent*) override
        {
            ++ownPaints;
            QPainter(this).fillRect(rect(), Qt::green);
        }
    };
    struct Case
    {
        const char* trace;
        GuiColor color;
        QRgb expected;
        bool ownPaintRuns;
    } cases[] = {
        {"the window paints", GuiColor(0xFFFF0000u), 0xFFFF0000u, false},
        {"the base leaves it to the widget", GuiColor(), 0xFF00FF00u, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        EventLog log;
        GreenWidget widget;
        widget.resize(40, 30);
        RecordingWindow window(log, &widget);
        window.m_PaintColor = c.color;
        // Renders the widget into an image without showing it, which sends the paint event through
        // the window's filter.
        const QImage image = widget.grab().toImage();
        TestSupport::SaveImageOnFailure keep(image, "paint");
        EXPECT_TRUE(TestSupport::PixelIs(image, 0, 0, c.expected));
        // 39,29 is the last pixel of the 40 by 30 image; with 0,0 it shows that the fill covers
        // the area from corner to corner.
        EXPECT_TRUE(TestSupport::PixelIs(image, 39, 29, c.expected));
        // Tests for more than zero, not for one, since grabbing may paint more than once.
        EXPECT_EQ(widget.ownPaints > 0, c.ownPaintRuns);
        EXPECT_EQ(window.PaintsItself(), !c.ownPaintRuns);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "paint 40,30") << "the update rectangle, right and bottom exclusive";
    }
}

TEST(EventWindow, FontsOfTheWidget)
{
    QWidget widget;
    EventWindow window{GuiWidgetHandle(&widget)};
    // The font goes to the widget and is read back from it, so family and bold are checked on both
    // sides.
    window.SetFont(GuiFont(L"DejaVu Sans", 17, 0, true, false, false, 0));
    EXPECT_EQ(widget.font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(widget.font().bold());
    const GuiFont read = window.GetFont();
    EXPECT_EQ(read.GetFamilyName(), Kel::String(L"DejaVu Sans"));
    EXPECT_TRUE(read.IsBold());
    window.SetFont(GuiFont());
    EXPECT_EQ(widget.font().family(), QStringLiteral("DejaVu Sans")) << "the null font changes nothing";

    EventWindow bare;
    // Without a widget there is no font to read, and the result is the null font, the same kind
    // SetFont ignores above.
    EXPECT_TRUE(bare.GetFont().IsNull());
}

TEST(EventWindow, RoundedCornersFollowTheSize)
{
    struct Rounded : EventWindow
    {
        // Switches the corners on while the widget still has its old size, so the mask has to be
        // made again on the resize below.
        explicit Rounded(QWidget* widget) : EventWindow(GuiWidgetHandle(widget)) { SetRoundedCorners(true); }
    };
    QWidget widget;
    Rounded window(&widget);
    widget.resize(60, 40);
    // Qt postpones the resize event of a hidden widget until it is shown, so the event is sent
    // here by hand.
    QResizeEvent resize(QSize(60, 40), QSize());
    QApplication::sendEvent(&widget, &resize);
    EXPECT_FALSE(widget.mask().isEmpty());
    EXPECT_FALSE(widget.mask().contains(QPoint(0, 0))) << "the corner is cut";
    // 30,20 is the middle of the 60 by 40 widget and must stay visible.
    EXPECT_TRUE(widget.mask().contains(QPoint(30, 20)));
}

// An event's type alone does not prove its class: these are plain QEvent objects with the types of
// derived ones. The filter has to check the class before it reads a position or a key, and pass
// the event on if it does not fit. They go straight to the filter because QApplication itself
// casts by type.
TEST(EventWindow, EventsOfAnUnexpectedClassAreNotDelivered)
{
    Rig rig;
    // A second listener of the window, so the filter itself can be handed the events.
    EventWindowListenerQObject listener(rig.window.get());
    const QEvent::Type types[] = {
        QEvent::MouseButtonPress, QEvent::MouseMove,
        QEvent::KeyPress,         QEvent::KeyRelease,
        QEvent::ShortcutOverride, QEvent::Wheel,
        QEvent::DragEnter,        QEvent::DragMove,
        QEvent::DragLeave,        QEvent::Drop,
        QEvent::Resize,           QEvent::ToolTip,
        QEvent::ChildPolished,    QEvent::WindowStateChange,
    };
    for (QEvent::Type type : types)
    {
        SCOPED_TRACE(type);
        QEvent event(type);
        EXPECT_FALSE(listener.eventFilter(rig.widget.get(), &event));
    }
    EXPECT_TRUE(rig.log.empty());
}

TEST(EventWindow, CommandsByIdAndByName)
{
    EventLog log;
    RecordingWindow window(log);
    window.DispatchCommand(1001);
    // A named control has no number to hand on, so the general command is logged and no
    // "commandid" line follows. Neither dispatch needs a widget.
    window.DispatchCommand(ControlId(L"namedButton"));
    EXPECT_EQ(log, EventLog({"command 1001", "commandid 1001", "command 'namedButton'"}));
}
