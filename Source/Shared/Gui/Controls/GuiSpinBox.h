// GuiSpinBox: an integer spin box over a form's QSpinBox (see GuiAbstractSpinBox).
// Values set by the program are not reported; a new range that moves the value is.
#pragma once

#include "Gui/Controls/GuiAbstractSpinBox.h"

class QSpinBox;

class GuiSpinBox : public GuiAbstractSpinBox
{
public:
    GuiSpinBox(GuiWindow* parent, SpinBoxCallback* callback, const ControlId& id);

    QSpinBox* GetQSpinBox();
    // -1 without spin box (also a value a box may hold).
    int GetValue();
    void SetValue(int value);
    // Minimum first, then maximum, as Qt clamps them.
    void SetRange(int minimum, int maximum);
    void SetSingleStep(int step);
    void SetSuffix(const Kel::String& suffix);
};
