// GuiControlWindow: the base of every control: an event window bound to one widget of
// its parent window's form, and a layout item its parent can place. A control is bound
// in one of three ways: without widget (attach one later with SetWidget), to the
// form's control with its id (no widget when there is none), or to a given widget,
// which is marked with the id. A control whose widget is missing or gone, or of
// another class than the control expects, does nothing and answers its empty values;
// the generic window operations still act on a widget of another class.
//
// Controls made in code create their widget as a child of the parent window's widget.
// The program's own changes run inside a WindowSignalBlocker, so only the user's
// actions reach a control's callback. GUI thread only.
#pragma once

#include "Gui/Controls/ResizeableWindowItem.h"
#include "Gui/Windows/EventWindow.h"

class GuiControlWindow : public EventWindow, public ResizeableWindowItem
{
public:
    GuiControlWindow();
    GuiControlWindow(GuiWindow* parent, const ControlId& id);
    GuiControlWindow(GuiWindow* parent, const GuiWidgetHandle& widget, const ControlId& id);

    // The parent given at construction; null for a control made without widget.
    GuiWindow* GetParentWindow() override { return m_Parent; }

    virtual int Reserved112() { return 0; }
    virtual void Reserved113() {}
    // The selected characters of a text control, last inclusive; (-1, -1) here.
    virtual void GetSelection(int& first, int& last);
    // The client rectangle.
    GuiRect GetItemRect() override;
    // Moves the widget to the rectangle's top-left and, when the width and height are
    // at least 1, gives its frame that size.
    void SetItemRect(const GuiRect& rect) override;

private:
    GuiWindow* m_Parent;
};
