#include "Gui/Controls/CheckBoxCallbackQObject.h"

CheckBoxCallbackQObject::CheckBoxCallbackQObject(GuiCheckBox* control, QCheckBox* box) : m_Control(control), m_Box(box)
{
    if (box == nullptr)
        return;
    connect(box, SIGNAL(stateChanged(int)), this, SLOT(stateChanged(int)));
    connect(box, SIGNAL(clicked(bool)), this, SLOT(clicked(bool)));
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
    if (m_Control != nullptr && m_Box && m_Box->checkState() == Qt::PartiallyChecked)
        m_Box->setCheckState(Qt::Checked);
}
