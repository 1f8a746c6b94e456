// GuiAbstractSlider: a control with a position and, optionally, a default value (set
// once, never cleared) that a double click restores.
#pragma once

#include "Gui/Controls/GuiControlWindow.h"

class GuiAbstractSlider : public GuiControlWindow
{
public:
    GuiAbstractSlider(GuiWindow* parent, const ControlId& id) : GuiControlWindow(parent, id) {}

    virtual void SetDefaultValue(int value)
    {
        m_DefaultValue = value;
        m_HasDefaultValue = true;
    }
    virtual int GetDefaultValue() { return m_DefaultValue; }
    virtual bool HasDefaultValue() { return m_HasDefaultValue; }
    virtual void SetPosition(int position) = 0;
    virtual int GetPosition() = 0;

private:
    int m_DefaultValue = 0;
    bool m_HasDefaultValue = false;
};
