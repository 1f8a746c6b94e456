// RecordingWindow: a managed window that renders every handler call as one line of text
// into a log that outlives it ("down 1 - 10,20"), so tests compare what arrived, in
// order, as a list. A hook runs after each line is written; it may delete the window
// (nothing of the window is touched after it). Answers of the handlers are settable.
// Modifiers are written as letters: S shift, C command (Ctrl), M control (Meta), A alt;
// "-" for none.
#pragma once

#include "Gui/Drawing/GuiSurface.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/ManagedWindow.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

using EventLog = std::vector<std::string>;

// The letters come in a fixed order, whatever order the keys went down in, so shift with alt is
// "SA" and tests can compare whole lines.
inline std::string ModifierLetters(const HotKeyCode& key)
{
    std::string letters;
    if (key.HasShift())
        letters += 'S';
    if (key.HasCommand())
        letters += 'C';
    if (key.HasControl())
        letters += 'M';
    if (key.HasAlt())
        letters += 'A';
    return letters.empty() ? "-" : letters;
}

inline std::string Narrow(const Kel::String& text)
{
    return ToQString(text).toStdString();
}

inline std::string Point(int x, int y)
{
    return std::to_string(x) + "," + std::to_string(y);
}

// Joins the files with '|' in the order of the list: two files give "[a|b]" and none gives "[]".
// The data is dereferenced unchecked, so it must not be null.
inline std::string DropText(const GuiDropDataPtr& data)
{
    std::string files;
    for (const Kel::String& file : data->GetFiles())
        files += (files.empty() ? "" : "|") + Narrow(file);
    return "[" + files + "]";
}

// Each recording handler builds its line and passes it to Record, which logs it and runs the hook.
// Handlers that return one of the settable answers copy it before that call, since the window may
// be gone when the call returns. A hook that changes such an answer therefore affects the next
// call, not the one in progress.
class RecordingWindow : public ManagedWindow
{
public:
    // The log is kept by reference and must outlive the window. Without a widget, SetWidget is not
    // called here and the test can set one later.
    explicit RecordingWindow(EventLog& log, QWidget* widget = nullptr) : m_Log(log)
    {
        if (widget != nullptr)
            SetWidget(GuiWidgetHandle(widget));
    }

    // Runs after each line; may delete the window.
    std::function<void(const std::string& line)> m_Hook;
    // Returned by both OnKeyDown and OnKeyUp.
    bool m_KeysConsumed = false;
    bool m_WantsDoubleClicks = true;
    // Returned by AllowShortcut, which writes no line, so a shortcut query leaves no trace in the
    // log and runs no hook.
    bool m_AllowsShortcuts = true;
    bool m_AllowsClose = true;
    // The one answer for drag enter, drag move and drop; a hook can change it between them to
    // accept the drag but refuse the drop.
    bool m_AcceptsDrags = false;
    bool m_IsDialog = false;
    // OnPaint fills the client rectangle with this colour; alpha 0 leaves painting to the base.
    GuiColor m_PaintColor;
    Kel::String m_ToolTip;

    void OnMouseDown(int button, HotKeyCode modifiers, int x, int y) override
    {
        Record("down " + std::to_string(button) + " " + ModifierLetters(modifiers) + " " + Point(x, y));
    }
    void OnMouseUp(int button, HotKeyCode modifiers, int x, int y) override
    {
        Record("up " + std::to_string(button) + " " + ModifierLetters(modifiers) + " " + Point(x, y));
    }
    void OnMouseDoubleClick(int button, HotKeyCode modifiers, int x, int y) override
    {
        Record("double " + std::to_string(button) + " " + ModifierLetters(modifiers) + " " + Point(x, y));
    }
    void OnMouseMove(int buttons, HotKeyCode modifiers, int x, int y) override
    {
        Record("move " + std::to_string(buttons) + " " + ModifierLetters(modifiers) + " " + Point(x, y));
    }
    // Queries such as this one and IsDialog are not logged, so how often they are asked does not
    // change the lines a test compares.
    bool WantsDoubleClicks() override { return m_WantsDoubleClicks; }
    int OnMouseWheel(HotKeyCode modifiers, int delta, int screenX, int screenY, bool vertical) override
    {
        // A vertical turn of 120 without modifiers at (300, 200) gives "wheel 120 V - 300,200".
        // The position is in screen coordinates, unlike the x and y of the other mouse lines.
        Record("wheel " + std::to_string(delta) + (vertical ? " V " : " H ") + ModifierLetters(modifiers) + " " +
               Point(screenX, screenY));
        return 0;
    }
    void OnMouseEnter() override { Record("enter"); }
    void OnMouseLeave() override { Record("leave"); }
    bool OnKeyDown(HotKeyCode key, int repeatCount, IKeyboardEventReceiver* receiver, bool) override
    {
        const bool consumed = m_KeysConsumed;
        // The line ends in " other" when the receiver passed in is not this window. The comparison
        // is made while the line is built, before the hook can run.
        Record("keydown " + std::to_string(key.GetVirtualKey()) + " " + ModifierLetters(key) + " x" +
               std::to_string(repeatCount) + (receiver == this ? "" : " other"));
        return consumed;
    }
    bool OnKeyUp(HotKeyCode key, IKeyboardEventReceiver*, bool) override
    {
        const bool consumed = m_KeysConsumed;
        Record("keyup " + std::to_string(key.GetVirtualKey()) + " " + ModifierLetters(key));
        return consumed;
    }
    int OnModifierKeys(HotKeyCode key) override
    {
        Record("modifiers " + ModifierLetters(key));
        return 0;
    }
    bool AllowShortcut(const HotKeyCode&) override { return m_AllowsShortcuts; }
    int OnResizeRect(const GuiRect& rect) override
    {
        // Just the right and bottom edges are written, so a change of the left or top edge alone
        // does not show in the log.
        Record("resizerect " + Point(rect.m_Right, rect.m_Bottom));
        return 0;
    }
    void OnSize(int width, int height) override { Record("size " + Point(width, height)); }
    bool OnClose() override
    {
        const bool allows = m_AllowsClose;
        Record("close");
        return allows;
    }
    bool OnPaint(GuiSurface* surface) override
    {
        const GuiRect update = surface->GetUpdateRect();
        // Gives the right and bottom edges of the update rectangle, not its width and height: an
        // update from (10, 10) to (50, 40) is logged as "paint 50,40".
        Record("paint " + Point(update.m_Right, update.m_Bottom));
        if (m_PaintColor.IsTransparent())
            return ManagedWindow::OnPaint(surface);
        surface->FillRect(GetClientRect(), m_PaintColor, false);
        return true;
    }
    void OnFocusIn() override { Record("focusin"); }
    void OnFocusOut() override { Record("focusout"); }
    // The child is not named in the line, so focus moving between two children shows only as the
    // order of these entries.
    void OnChildFocusIn(EventWindow*) override { Record("childfocusin"); }
    void OnChildFocusOut(EventWindow*) override { Record("childfocusout"); }
    void OnActivate() override { Record("activate"); }
    void OnDeactivate() override
    {
        Record("deactivate");
        ManagedWindow::OnDeactivate();
    }
    void OnFullScreenChanged(bool fullScreen) override { Record(fullScreen ? "fullscreen on" : "fullscreen off"); }
    void OnMinimized() override { Record("minimized"); }
    bool OnDragEnter(GuiDropDataPtr data, const GuiPoint& point) override
    {
        const bool accepts = m_AcceptsDrags;
        Record("dragenter " + Point(point.m_X, point.m_Y) + " " + DropText(data));
        return accepts;
    }
    bool OnDragMove(GuiDropDataPtr data, const GuiPoint& point) override
    {
        const bool accepts = m_AcceptsDrags;
        Record("dragmove " + Point(point.m_X, point.m_Y) + " " + DropText(data));
        return accepts;
    }
    bool OnDrop(GuiDropDataPtr data, const GuiPoint& point) override
    {
        const bool accepts = m_AcceptsDrags;
        // Stored before the line is recorded, so the hook for this drop can already read it.
        m_LastDrop = data;
        Record("drop " + Point(point.m_X, point.m_Y) + " " + DropText(data));
        return accepts;
    }
    bool OnDragLeave() override
    {
        Record("dragleave");
        return false;
    }
    Kel::String GetToolTipText(const GuiPoint& point) override
    {
        // Copied before recording, like the other answers, so the text returned does not depend on
        // the window still existing.
        const Kel::String text = m_ToolTip;
        Record("tooltip " + Point(point.m_X, point.m_Y));
        return text;
    }
    void OnCommand(const ControlId& id) override
    {
        // A named id is put in quotes, which keeps the name '5' apart from the number 5.
        Record("command " + (id.IsNamed() ? "'" + Narrow(id.GetName()) + "'" : std::to_string(id.GetId())));
    }
    bool OnCommandId(int id) override
    {
        Record("commandid " + std::to_string(id));
        return true;
    }
    bool IsDialog() override { return m_IsDialog; }

    // The data of the latest drop, accepted or not; drag enter and drag move leave it alone.
    GuiDropDataPtr m_LastDrop;

private:
    // The hook may delete this window: nothing of it is touched afterwards.
    void Record(const std::string& line)
    {
        // Logged before the hook runs, so the hook finds its own line at the end of the log.
        m_Log.push_back(line);
        // Calls a local copy, because deleting the window destroys m_Hook, and a function object
        // must not be destroyed while it is running. The line stays valid too, as it belongs to
        // the calling handler and not to the window.
        std::function<void(const std::string&)> hook = m_Hook;
        if (hook)
            hook(line);
    }

    EventLog& m_Log;
};

} // namespace TestSupport
