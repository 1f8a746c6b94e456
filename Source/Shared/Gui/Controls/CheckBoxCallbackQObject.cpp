/*
 * Listens to a check box's clicks and replaces a partial state after one; the slot with the
 * argument only forwards, and state changes cause no action.
 */
#include "Gui/Controls/CheckBoxCallbackQObject.h"

CheckBoxCallbackQObject::CheckBoxCallbackQObject(GuiCheckBox* control, QCheckBox* box) : m_Control(control), m_Box(box)
{
    if (box == nullptr)
        return;
    connect(box, &QCheckBox::stateChanged, this, &CheckBoxCallbackQObject::stateChanged);
    connect(box, &QCheckBox::clicked, this, qOverload<bool>(&CheckBoxCallbackQObject::clicked));
}

void CheckBoxCallbackQObject::stateChanged(int)
{
}

void CheckBoxCallbackQObject::clicked(bool)
{
    clicked();
}

void CheckBoxCallbackQObject::clicked()
{
    // The QPointer becomes null when Qt deletes the box.
    if (m_Control != nullptr && m_Box && m_Box->checkState() == Qt::PartiallyChecked)
        m_Box->setCheckState(Qt::Checked);
}
