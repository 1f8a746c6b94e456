// ComboBoxCallback: what a combo box's owner hears of the user's actions on it (never
// of the program's own changes). Every operation does nothing by default.
#pragma once

#include "Utils/KelString.h"

class GuiComboBox;
class HotKeyCode;

class ComboBoxCallback
{
public:
    virtual ~ComboBoxCallback() {}
    virtual void OnSelectionChanged(GuiComboBox*) {}
    // Return in an editable combo box's line edit.
    virtual void OnReturnPressed(GuiComboBox*) {}
    virtual void OnEditTextChanged(GuiComboBox*) {}
    virtual void OnDropDownOpened(GuiComboBox*) {}
    virtual void OnDropDownClosed(GuiComboBox*) {}
    // An item was chosen, also the current one again.
    virtual void OnActivated(GuiComboBox*) {}
    virtual void OnKeyDown(GuiComboBox*, const HotKeyCode&) {}
    // The tool tip of an item; false: none of the owner's own.
    virtual bool GetItemToolTip(GuiComboBox*, int, Kel::String&) { return false; }
};
