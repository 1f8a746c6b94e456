// ManagedWindow: the base of every top-level window (dialogs, pages, overlapped, pop-up
// and dockable windows): an EventWindow that lays out its controls and knows the
// window-level states its widget has: active, modified, minimized, maximized and
// full screen. The states live in the Qt widget; without widget every operation does
// nothing and every query answers false.
#pragma once

#include "Gui/Windows/EventWindow.h"
#include "Gui/Windows/ResizeableWindowParent.h"

class ManagedWindow : public EventWindow, public ResizeableWindowParent
{
public:
    // Without widget: the derived window attaches its own.
    ManagedWindow() = default;

    bool Reserved112() override { return true; }
    int Reserved113() override { return 0; }
    // The client rectangle.
    GuiRect GetLayoutRect() override { return GetClientRect(); }
    int Reserved115() override { return 0; }
    // The window became the active window, or changed its state while active.
    virtual void OnActivate() {}
    // The window stopped being the active window: full screen is left.
    virtual void OnDeactivate();
    // The widget's window-modified mark.
    virtual bool IsModified();
    // A new value sets the mark and schedules one repaint; an equal one does nothing.
    virtual void SetModified(bool modified);
    virtual void Reserved120() {}
    virtual bool IsDialog() { return false; }

    bool IsMinimized();
    bool IsMaximized();
    bool IsFullScreen();
    // Qt window states: minimizing drops maximized and the reverse; restoring drops
    // minimized and asks to be active.
    void Minimize();
    void Maximize();
    void Restore();
    // A maximized window drops every state bit; another one is maximized.
    void ToggleMaximize();
    // Flips full screen, shows the document path in the title bar again and shows
    // the widget.
    void ToggleFullScreen();
};
