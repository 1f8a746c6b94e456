// EventWindow: the framework window that receives user-interface events. It adds to
// GuiWindow a fixed set of handlers (mouse, keys, paint, resize, focus, drag and drop,
// close, commands) with harmless defaults, plus tool tips, chord clicks, drag start,
// focus policy and the automation interface. The window never sees Qt events itself:
// its EventWindowImp filters the events of the widget and calls the handlers, and the
// buttons of the window's form report their clicks as commands (DispatchCommand).
//
// Mouse buttons reach the handlers as bits: 1 left, 2 middle, 4 right, 8 and 16 the
// extra buttons (a left-and-right chord arrives as 2). Positions are in the widget's
// coordinates, x then y; modifiers travel as a HotKeyCode holding only modifiers.
//
// A handler may delete its own window; the filter then touches nothing of it again.
// Without widget every operation does nothing or answers its neutral value.
//
// The cursor operations are defined in the controls layer beside GuiCursor, and
// SetMenu beside GuiMenu. GUI thread only.
#pragma once

#include "Gui/Drawing/GuiFont.h"
#include "Gui/Drawing/GuiRect.h"
#include "Gui/Drawing/HotKeyCode.h"
#include "Gui/Windows/GuiDropData.h"
#include "Gui/Windows/GuiWindow.h"
#include "Gui/Windows/IKeyboardEventReceiver.h"
#include "Gui/Windows/ToolTipCallback.h"
#include "Utils/TOwnedPtr.h"

class EventWindowImp;
class GuiControlTest;
class GuiCursor;
class GuiMenu;
class GuiSurface;

class EventWindow : public GuiWindow, public ToolTipCallback, public IKeyboardEventReceiver
{
public:
    // Mouse-button bits of the handlers.
    enum
    {
        MOUSE_LEFT = 1,
        MOUSE_MIDDLE = 2,
        MOUSE_RIGHT = 4,
        MOUSE_EXTRA1 = 8,
        MOUSE_EXTRA2 = 16,
    };
    // Drop actions of DoDragDrop, the bits of Qt's drop actions.
    enum
    {
        DROP_COPY = 1,
        DROP_MOVE = 2,
        DROP_LINK = 4,
    };
    // Focus-policy codes: 0 tab, 1 click, 2 strong, 3 wheel, 4 none; 5 (set only) the
    // policy the widget had when the window was made; 6 (get only) any other policy,
    // or no widget.
    enum
    {
        FOCUS_TAB = 0,
        FOCUS_CLICK = 1,
        FOCUS_STRONG = 2,
        FOCUS_WHEEL = 3,
        FOCUS_NONE = 4,
        FOCUS_INITIAL = 5,
        FOCUS_OTHER = 6,
    };

    // The forms of the GuiWindow constructors; each installs the event filter on the
    // widget (when there is one), makes the command bridges of its children and
    // switches mouse tracking on, then records the widget's focus policy.
    EventWindow();
    explicit EventWindow(const GuiWidgetHandle& widget);
    EventWindow(GuiWindow* parent, const GuiWidgetHandle& widget, const ControlId& id);
    EventWindow(GuiWindow* parent, const ControlId& id);
    ~EventWindow() override;

    // Moves the event filter and the command bridges from the old widget to the new
    // one. Mouse tracking is left as it is.
    void SetWidget(const GuiWidgetHandle& widget) override;

    virtual void Reserved60() {}
    // The new client rectangle (0, 0, width, height), before OnSize; the result is unused.
    virtual int OnResizeRect(const GuiRect&) { return 0; }
    // Re-applies the rounded mask when the window has rounded corners.
    virtual void OnSize(int width, int height);
    virtual void OnCommand(const ControlId&) {}
    // Numeric commands after OnCommand; dialogs use 1 OK and 2 Cancel.
    virtual bool OnCommandId(int) { return false; }
    // True when the window painted: the widget's own painting is then skipped. The
    // base lets the widget paint itself.
    virtual bool OnPaint(GuiSurface* surface);
    // False keeps the window open. The base closes the widget (false without widget).
    virtual bool OnClose();
    virtual void OnClosing() {}
    // True consumes the key. The repeat count is always 1; receiver is this window.
    virtual bool OnKeyDown(HotKeyCode key, int repeatCount, IKeyboardEventReceiver* receiver, bool autoRepeat);
    virtual bool OnKeyUp(HotKeyCode key, IKeyboardEventReceiver* receiver, bool autoRepeat);
    // False delivers the key to the window instead of triggering a shortcut.
    virtual bool AllowShortcut(const HotKeyCode&) { return true; }
    // A press or release of Shift, Control, Meta, Alt or AltGr; the result is unused.
    virtual int OnModifierKeys(HotKeyCode) { return 0; }
    virtual int Reserved72() { return 0; }
    virtual bool Reserved73() { return true; }
    // Left-button double clicks only, while WantsDoubleClicks.
    virtual void OnMouseDoubleClick(int button, HotKeyCode modifiers, int x, int y);
    // False turns a double click into OnMouseDown.
    virtual bool WantsDoubleClicks() { return true; }
    virtual void OnMouseDown(int button, HotKeyCode modifiers, int x, int y);
    virtual void OnMouseUp(int button, HotKeyCode modifiers, int x, int y);
    // With mouse tracking also without buttons.
    virtual void OnMouseMove(int buttons, HotKeyCode modifiers, int x, int y);
    // delta is Qt's angle delta * 100 / 120, truncated; the position is on the screen.
    // The result is unused.
    virtual int OnMouseWheel(HotKeyCode modifiers, int delta, int screenX, int screenY, bool vertical);
    virtual void Reserved80() {}
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual void Reserved83() {}
    virtual void Reserved84() {}
    virtual void Reserved85() {}
    virtual int Reserved86() { return 0; }
    virtual void Reserved87() {}
    virtual void Reserved88() {}
    virtual void Reserved89() {}
    virtual void Reserved90() {}
    virtual void Reserved91() {}
    virtual void Reserved92() {}
    virtual void Reserved93() {}
    virtual void Reserved94() {}
    // Makes the automation interface once, when the window has a widget.
    virtual void CreateTestInterface();
    // True accepts the drag; the point is in the coordinates of the widget the drag
    // is over (an item view's viewport for its events).
    virtual bool OnDragEnter(GuiDropDataPtr, const GuiPoint&) { return false; }
    virtual bool OnDragMove(GuiDropDataPtr, const GuiPoint&) { return false; }
    // Only while the widget accepts drops.
    virtual bool OnDrop(GuiDropDataPtr, const GuiPoint&) { return false; }
    virtual bool OnDragLeave() { return false; }
    // Left and right pressed within 50 ms of each other arrive as one middle click.
    virtual void EnableChordClicks(bool on);
    // Nothing for a null font or without widget.
    virtual void SetFont(const GuiFont& font);
    // A copy of the widget's font; the null font without widget.
    virtual GuiFont GetFont();
    virtual void Reserved103() {}
    // Mode 2 asks it for each point; the base answers empty.
    Kel::String GetToolTipText(const GuiPoint&) override { return Kel::String(); }
    int GetToolTipMode() override { return m_ToolTipMode; }
    // A child window (one whose parent window is this one) got or lost the focus.
    virtual void OnChildFocusIn(EventWindow*) {}
    virtual void OnChildFocusOut(EventWindow*) {}
    virtual void OnFocusIn() {}
    virtual void OnFocusOut() {}
    // Window-state changes of managed windows.
    virtual void OnFullScreenChanged(bool) {}
    virtual void OnMinimized() {}

    // OnCommand, then OnCommandId for a numeric id.
    void DispatchCommand(const ControlId& id);

    // Dynamic: mode 2 with mouse tracking on. Static: mode 1 with the window's text as
    // the widget's tool tip.
    void SetToolTipMode(bool dynamic);
    // Mode 1 with this text.
    void SetToolTip(const Kel::String& text);
    // The widget's tool-tip text in mode 1; empty in the other modes.
    Kel::String GetToolTip();
    void DisableToolTips() { m_ToolTipMode = TOOLTIP_NONE; }

    // Drags the data from the widget with the allowed DROP_* actions and blocks until
    // the drag ends; the action performed, 0 when nothing was dropped or no widget.
    int DoDragDrop(const GuiDropDataPtr& data, int actions);

    // Defined with the controls (GuiCursor, GuiMenu). A wait cursor is never set on a
    // widget; GetCursor gives a new cursor the caller owns, null without widget.
    void SetCursor(const GuiCursor& cursor);
    GuiCursor* GetCursor();
    void SetMenu(GuiMenu* menu);

    // While set, positions of presses, releases, double clicks and moves are clamped
    // into the rectangle (its right and bottom included); wheel, drop and tool-tip
    // positions are not.
    void SetMouseLimitRect(const GuiRect& rect);
    void ClearMouseLimitRect() { m_MouseLimitEnabled = false; }
    bool IsMouseLimitEnabled() const { return m_MouseLimitEnabled; }
    const GuiRect& GetMouseLimitRect() const { return m_MouseLimitRect; }

    bool AcceptsDrops();
    void SetAcceptDrops(bool accept);
    int GetFocusPolicy();
    // Codes 0 to 4 and 5; other codes do nothing.
    void SetFocusPolicy(int code);
    // immediate: painted before the call returns; else scheduled.
    void Repaint(bool immediate);
    void SetMouseTracking(bool on);
    // True as long as every paint was handled by an override of OnPaint.
    bool PaintsItself() const;

    // Made on first use by the registered factory (one that does nothing without it);
    // null while the window has no widget. Owned by the window.
    GuiControlTest* GetTestInterface();

protected:
    // OnSize then re-applies the rounded mask.
    void SetRoundedCorners(bool on) { m_RoundedCorners = on; }

private:
    void ConstructImp();

    TOwnedPtr<GuiControlTest> m_TestInterface;
    bool m_RoundedCorners = false;
    int m_ToolTipMode = TOOLTIP_NONE;
    TOwnedPtr<EventWindowImp> m_Imp;
    int m_InitialFocusPolicy = FOCUS_OTHER;
    GuiRect m_MouseLimitRect;
    bool m_MouseLimitEnabled = false;
};
