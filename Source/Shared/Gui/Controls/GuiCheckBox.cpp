/*
 * Translates between the control's integer states and Qt's check states. Setters and getters look
 * the QCheckBox up on each call, so a missing widget turns a setter into a no-op and makes the
 * state read as unchecked. SetChecked and IsChecked go through the integer-state methods, which
 * keeps the mapping in one place.
 */
#include "Gui/Controls/GuiCheckBox.h"

#include "Gui/Controls/CheckBoxCallbackQObject.h"
#include "Gui/Controls/CodeMadeWidget.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QCheckBox>

GuiCheckBox::GuiCheckBox(GuiWindow* parent, const ControlId& id) :
    GuiControlWindow(parent, id),
    m_Bridge(new CheckBoxCallbackQObject(this, GetQCheckBox()))
{
}

// The base receives the new widget before the bridge is made, because the bridge's initializer
// already asks for the QCheckBox.
GuiCheckBox::GuiCheckBox(GuiWindow* parent, const ControlId& id, const Kel::String& text, int x, int y, int width,
                         int height) :
    GuiControlWindow(parent, MakeControlWidget<QCheckBox>(parent, x, y, width, height), id),
    m_Bridge(new CheckBoxCallbackQObject(this, GetQCheckBox()))
{
    SetOwnsWidget(true);
    if (QCheckBox* box = GetQCheckBox())
        box->setText(ToQString(text));
}

GuiCheckBox::~GuiCheckBox() = default;

QCheckBox* GuiCheckBox::GetQCheckBox()
{
    return qobject_cast<QCheckBox*>(GetQWidget(this));
}

void GuiCheckBox::SetCheckState(int state)
{
    QCheckBox* box = GetQCheckBox();
    if (box == nullptr)
        return;
    // Qt switches a box to tristate by itself when it is set to PartiallyChecked, so INDETERMINATE
    // works without an earlier SetTristate(true).
    if (state == CHECKED)
        box->setCheckState(Qt::Checked);
    else if (state == INDETERMINATE)
        box->setCheckState(Qt::PartiallyChecked);
    else
        box->setCheckState(Qt::Unchecked);
}

void GuiCheckBox::SetChecked(bool checked)
{
    SetCheckState(checked ? CHECKED : UNCHECKED);
}

int GuiCheckBox::GetCheckState()
{
    QCheckBox* box = GetQCheckBox();
    if (box == nullptr)
        return UNCHECKED;
    switch (box->checkState())
    {
        case Qt::Checked: return CHECKED;
        case Qt::PartiallyChecked: return INDETERMINATE;
        default: return UNCHECKED;
    }
}

bool GuiCheckBox::IsChecked()
{
    return GetCheckState() == CHECKED;
}

void GuiCheckBox::SetTristate(bool tristate)
{
    if (QCheckBox* box = GetQCheckBox())
        box->setTristate(tristate);
}
