// SpinBoxCallback: what a spin box's owner hears of value changes, and how it may take
// over the box's text: formatting values, reading typed text and validating it. The
// text operations return true when they handled the request; by default they do not,
// and the spin box works as Qt's does.
#pragma once

#include "Utils/KelString.h"

class GuiAbstractSpinBox;

class SpinBoxCallback
{
public:
    virtual ~SpinBoxCallback() {}
    virtual void OnValueChanged(GuiAbstractSpinBox*) {}
    // Integer spin boxes.
    virtual bool TextFromValue(GuiAbstractSpinBox*, int, Kel::String&) { return false; }
    virtual bool ValueFromText(GuiAbstractSpinBox*, const Kel::String&, int&) { return false; }
    // Both kinds: acceptable false refuses the text; the cursor position is only told.
    virtual bool ValidateText(GuiAbstractSpinBox*, const Kel::String&, bool&, int) { return false; }
    // Real-number spin boxes.
    virtual bool TextFromDoubleValue(GuiAbstractSpinBox*, double, Kel::String&) { return false; }
    virtual bool DoubleValueFromText(GuiAbstractSpinBox*, const Kel::String&, double&) { return false; }
};
