#include "Gui/Windows/ComboBoxCallbackQObject.h"

#include "Gui/Controls/ComboBoxCallback.h"

#include <QComboBox>
#include <QLineEdit>

ComboBoxCallbackQObject::ComboBoxCallbackQObject(ComboBoxCallback* callback, GuiComboBox* control, QObject* comboBox) :
    m_Callback(callback),
    m_Control(control)
{
    if (comboBox == nullptr)
        return;
    connect(comboBox, SIGNAL(currentIndexChanged(int)), this, SLOT(currentIndexChanged(int)));
    connect(comboBox, SIGNAL(editTextChanged(const QString&)), this, SLOT(editTextChanged(const QString&)));
    auto* box = qobject_cast<QComboBox*>(comboBox);
    if (box != nullptr && box->isEditable() && box->lineEdit() != nullptr)
        connect(box->lineEdit(), SIGNAL(returnPressed()), this, SLOT(returnPressed()));
    connect(comboBox, SIGNAL(activated(int)), this, SLOT(activated(int)));
}

void ComboBoxCallbackQObject::currentIndexChanged(int)
{
    if (m_Callback != nullptr)
        m_Callback->OnSelectionChanged(m_Control);
}

void ComboBoxCallbackQObject::editTextChanged(const QString&)
{
    if (m_Callback != nullptr)
        m_Callback->OnEditTextChanged(m_Control);
}

void ComboBoxCallbackQObject::returnPressed()
{
    if (m_Callback != nullptr)
        m_Callback->OnReturnPressed(m_Control);
}

void ComboBoxCallbackQObject::activated(int)
{
    if (m_Callback != nullptr)
        m_Callback->OnActivated(m_Control);
}
