// GuiCheckBox: a check box control over a QCheckBox. States: 0 unchecked, 1 checked,
// 2 indeterminate. Its clicks reach the owning window as commands with the box's id
// (the window's command bridges), not through this class; setting the state from the
// program makes no command.
#pragma once

#include "Gui/Controls/GuiControlWindow.h"
#include "Utils/TOwnedPtr.h"

class CheckBoxCallbackQObject;
class QCheckBox;

class GuiCheckBox : public GuiControlWindow
{
public:
    enum
    {
        UNCHECKED = 0,
        CHECKED = 1,
        INDETERMINATE = 2,
    };

    GuiCheckBox(GuiWindow* parent, const ControlId& id);
    // A new check box in the parent's widget at (x, y), width by height; owned.
    GuiCheckBox(GuiWindow* parent, const ControlId& id, const Kel::String& text, int x, int y, int width, int height);
    ~GuiCheckBox() override;

    // Null without widget or for a widget of another class.
    QCheckBox* GetQCheckBox();
    // 1 checked, 2 indeterminate, any other value unchecked.
    void SetCheckState(int state);
    void SetChecked(bool checked);
    // 0 without check box.
    int GetCheckState();
    // Only state 1: an indeterminate box is not checked.
    bool IsChecked();
    // Allows the indeterminate state.
    void SetTristate(bool tristate);

private:
    TOwnedPtr<CheckBoxCallbackQObject> m_Bridge;
};
