// GuiDoubleSpinBox: a real-number spin box over a form's QDoubleSpinBox (see
// GuiAbstractSpinBox). Values set by the program are not reported; a new range that
// moves the value is.
#pragma once

#include "Gui/Controls/GuiAbstractSpinBox.h"

class QDoubleSpinBox;

class GuiDoubleSpinBox : public GuiAbstractSpinBox
{
public:
    GuiDoubleSpinBox(GuiWindow* parent, SpinBoxCallback* callback, const ControlId& id);

    QDoubleSpinBox* GetQDoubleSpinBox();
    // 0.0 without spin box.
    double GetValue();
    void SetValue(double value);
    void SetRange(double minimum, double maximum);
    void SetSingleStep(double step);
    void SetDecimals(int decimals);
};
