/*
 * Turns a combo box's Qt signals into calls on a callback. Each slot drops the signal's own
 * argument and passes the control, so the callback reads the new index or text from there. The
 * callback can be swapped at run time, which is why every slot tests it anew.
 */
#include "Gui/Controls/ComboBoxCallbackQObject.h"

#include "Gui/Controls/ComboBoxCallback.h"

#include <QComboBox>
#include <QLineEdit>

ComboBoxCallbackQObject::ComboBoxCallbackQObject(ComboBoxCallback* callback, GuiComboBox* control,
                                                 QComboBox* comboBox) :
    m_Callback(callback),
    m_Control(control)
{
    if (comboBox == nullptr)
        return;
    connect(comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ComboBoxCallbackQObject::currentIndexChanged);
    connect(comboBox, &QComboBox::editTextChanged, this, &ComboBoxCallbackQObject::editTextChanged);
    if (comboBox->isEditable() && comboBox->lineEdit() != nullptr)
        connect(comboBox->lineEdit(), &QLineEdit::returnPressed, this, &ComboBoxCallbackQObject::returnPressed);
    // Picking a different item gives OnSelectionChanged and then OnActivated; picking the current
    // one again gives OnActivated alone.
    connect(comboBox, qOverload<int>(&QComboBox::activated), this, &ComboBoxCallbackQObject::activated);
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
