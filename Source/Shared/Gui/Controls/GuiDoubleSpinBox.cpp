/*
 * Passes values and limits on to the QDoubleSpinBox bound to this control, looked up afresh on
 * each call; when the cast finds none, the setters do nothing.
 */
#include "Gui/Controls/GuiDoubleSpinBox.h"

#include "Gui/Controls/WindowSignalBlocker.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QDoubleSpinBox>

GuiDoubleSpinBox::GuiDoubleSpinBox(GuiWindow* parent, SpinBoxCallback* callback, const ControlId& id) :
    GuiAbstractSpinBox(parent, callback, id)
{
}

QDoubleSpinBox* GuiDoubleSpinBox::GetQDoubleSpinBox()
{
    return qobject_cast<QDoubleSpinBox*>(GetQWidget(this));
}

double GuiDoubleSpinBox::GetValue()
{
    QDoubleSpinBox* box = GetQDoubleSpinBox();
    return box != nullptr ? box->value() : 0.0;
}

void GuiDoubleSpinBox::SetValue(double value)
{
    if (QDoubleSpinBox* box = GetQDoubleSpinBox())
    {
        WindowSignalBlocker blocker(this);
        box->setValue(value);
    }
}

void GuiDoubleSpinBox::SetRange(double minimum, double maximum)
{
    if (QDoubleSpinBox* box = GetQDoubleSpinBox())
    {
        // Qt keeps the limits consistent after each call: from 0 to 5, SetRange(10, 20) first
        // lifts both limits to 10, then the maximum to 20.
        box->setMinimum(minimum);
        box->setMaximum(maximum);
    }
}

void GuiDoubleSpinBox::SetSingleStep(double step)
{
    if (QDoubleSpinBox* box = GetQDoubleSpinBox())
        box->setSingleStep(step);
}

// Qt rounds the value and both limits to this many decimals, so set it before a finer value or
// range.
void GuiDoubleSpinBox::SetDecimals(int decimals)
{
    if (QDoubleSpinBox* box = GetQDoubleSpinBox())
        box->setDecimals(decimals);
}
