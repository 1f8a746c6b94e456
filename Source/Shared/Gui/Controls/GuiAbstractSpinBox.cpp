/*
 * Works on the form's spin box through Qt's abstract base class, so integer and floating-point
 * boxes share this code.
 */
#include "Gui/Controls/GuiAbstractSpinBox.h"

#include "Gui/Controls/SpinBoxCallbackQObject.h"
#include "Gui/Windows/QtWidgetUtilities.h"

// The base is constructed first, so the widget is already bound when the bridge's initializer
// looks it up.
GuiAbstractSpinBox::GuiAbstractSpinBox(GuiWindow* parent, SpinBoxCallback* callback, const ControlId& id) :
    GuiControlWindow(parent, id),
    m_Bridge(new SpinBoxCallbackQObject(this, GetQAbstractSpinBox(), callback))
{
}

GuiAbstractSpinBox::~GuiAbstractSpinBox() = default;

QAbstractSpinBox* GuiAbstractSpinBox::GetQAbstractSpinBox()
{
    return qobject_cast<QAbstractSpinBox*>(GetQWidget(this));
}

void GuiAbstractSpinBox::SetKeyboardTracking(bool on)
{
    if (QAbstractSpinBox* box = GetQAbstractSpinBox())
        box->setKeyboardTracking(on);
}

void GuiAbstractSpinBox::OnFocusIn()
{
    if (QAbstractSpinBox* box = GetQAbstractSpinBox())
        box->selectAll();
}
