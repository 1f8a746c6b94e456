// DockableWindowCallback: what the owner of a DockableWindow hears. Every operation does
// nothing here.
#pragma once

class DockableWindow;

class DockableWindowCallback
{
public:
    virtual ~DockableWindowCallback() = default;

    // The dock widget is being closed, before Qt closes it.
    virtual void OnClose(DockableWindow*) {}
    // Docked in area 1 (left), 2 (right), 4 (top) or 8 (bottom); other areas are not told.
    virtual void OnDockLocationChanged(DockableWindow*, int /*area*/) {}
    // Became floating, after the position and opacity asked for while docked were applied.
    virtual void OnFloated(DockableWindow*) {}
    // Visibility changes, coalesced over one turn of the event loop.
    virtual void OnShown(DockableWindow*) {}
    virtual void OnHidden(DockableWindow*) {}
};
