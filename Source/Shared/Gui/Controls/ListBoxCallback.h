// ListBoxCallback: what a list box's owner hears of its selection (also selections the
// program makes), double clicks, mouse and keys, and how it may give items tool tips.
// Every operation does nothing by default.
#pragma once

#include "Utils/KelString.h"

class GuiListBox;
class HotKeyCode;

class ListBoxCallback
{
public:
    virtual ~ListBoxCallback() {}
    virtual void OnSelectionChanged(GuiListBox*) {}
    virtual void OnItemDoubleClicked(GuiListBox*) {}
    // Buttons and positions as EventWindow's mouse handlers give them.
    virtual void OnMouseDown(GuiListBox*, int /*button*/, const HotKeyCode& /*modifiers*/, int /*x*/, int /*y*/) {}
    virtual void OnMouseUp(GuiListBox*, int /*button*/, const HotKeyCode& /*modifiers*/, int /*x*/, int /*y*/) {}
    virtual void OnKeyDown(GuiListBox*, const HotKeyCode&, int /*repeatCount*/, bool /*autoRepeat*/) {}
    virtual void OnKeyUp(GuiListBox*, const HotKeyCode&, bool /*autoRepeat*/) {}
    // The tool tip of the item at the row; false: none of the owner's own.
    virtual bool GetItemToolTip(GuiListBox*, int /*row*/, Kel::String& /*text*/) { return false; }
};
