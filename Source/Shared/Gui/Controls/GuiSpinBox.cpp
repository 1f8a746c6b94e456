/*
 * Passes values and settings to a QSpinBox that is looked up on each call; without one the setters
 * do nothing. Only SetValue blocks signals.
 */
#include "Gui/Controls/GuiSpinBox.h"

#include "Gui/Controls/WindowSignalBlocker.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QSpinBox>

GuiSpinBox::GuiSpinBox(GuiWindow* parent, SpinBoxCallback* callback, const ControlId& id) :
    GuiAbstractSpinBox(parent, callback, id)
{
}

QSpinBox* GuiSpinBox::GetQSpinBox()
{
    return qobject_cast<QSpinBox*>(GetQWidget(this));
}

int GuiSpinBox::GetValue()
{
    QSpinBox* box = GetQSpinBox();
    return box != nullptr ? box->value() : -1;
}

void GuiSpinBox::SetValue(int value)
{
    if (QSpinBox* box = GetQSpinBox())
    {
        WindowSignalBlocker blocker(this);
        box->setValue(value);
    }
}

void GuiSpinBox::SetRange(int minimum, int maximum)
{
    if (QSpinBox* box = GetQSpinBox())
    {
        // Qt drags the other bound along when they cross: from 0 to 10, asking for 20 to 30 first
        // gives 20 to 20, then 20 to 30. Reversed bounds such as 5 and 3 end as 3 to 3.
        box->setMinimum(minimum);
        box->setMaximum(maximum);
    }
}

void GuiSpinBox::SetSingleStep(int step)
{
    if (QSpinBox* box = GetQSpinBox())
        box->setSingleStep(step);
}

void GuiSpinBox::SetSuffix(const Kel::String& suffix)
{
    if (QSpinBox* box = GetQSpinBox())
        box->setSuffix(ToQString(suffix));
}
