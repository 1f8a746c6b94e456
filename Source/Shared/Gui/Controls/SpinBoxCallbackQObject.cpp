/*
 * Links a spin box widget to its callback in both directions. Value changes go out through the
 * valueChanged slot, and the framework's own widgets come back through the bridge to have text
 * formatted, read or validated. A false result from a text method means that the widget must do
 * the work itself.
 */
#include "Gui/Controls/SpinBoxCallbackQObject.h"

#include "Gui/Controls/GuiDoubleSpinBoxQWidget.h"
#include "Gui/Controls/GuiSpinBoxQWidget.h"
#include "Gui/Controls/SpinBoxCallback.h"
#include "Gui/Drawing/QtStringBridge.h"

SpinBoxCallbackQObject::SpinBoxCallbackQObject(GuiAbstractSpinBox* control, QAbstractSpinBox* widget,
                                               SpinBoxCallback* callback) :
    m_Control(control),
    m_Widget(widget),
    m_Callback(callback)
{
    // A plain QSpinBox is left alone; a plain QDoubleSpinBox reports its values only.
    if (auto* box = qobject_cast<GuiSpinBoxQWidget*>(widget))
    {
        box->SetBridge(this);
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &SpinBoxCallbackQObject::valueChanged);
    }
    else if (auto* box = qobject_cast<QDoubleSpinBox*>(widget))
    {
        if (auto* own = qobject_cast<GuiDoubleSpinBoxQWidget*>(box))
            own->SetBridge(this);
        // The slot takes no argument, so the int and double signals can share it and the new value
        // is dropped here.
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &SpinBoxCallbackQObject::valueChanged);
    }
}

void SpinBoxCallbackQObject::valueChanged()
{
    if (m_Callback != nullptr)
        m_Callback->OnValueChanged(m_Control);
}

bool SpinBoxCallbackQObject::ValidateText(const QString& text, int position, QValidator::State& state) const
{
    // Starts as false, so a callback that returns true without setting it refuses the text.
    bool acceptable = false;
    if (m_Callback == nullptr || !m_Callback->ValidateText(m_Control, FromQString(text), acceptable, position))
        return false;
    // Intermediate is never given, so a callback must also accept the unfinished texts a user
    // passes through while typing.
    state = acceptable ? QValidator::Acceptable : QValidator::Invalid;
    return true;
}

bool SpinBoxCallbackQObject::TextFromValue(int value, QString& text) const
{
    // A separate string, so the caller's text stays unchanged when the callback declines.
    Kel::String own;
    if (m_Callback == nullptr || !m_Callback->TextFromValue(m_Control, value, own))
        return false;
    text = ToQString(own);
    return true;
}

bool SpinBoxCallbackQObject::ValueFromText(const QString& text, int& value) const
{
    return m_Callback != nullptr && m_Callback->ValueFromText(m_Control, FromQString(text), value);
}

bool SpinBoxCallbackQObject::TextFromDoubleValue(double value, QString& text) const
{
    Kel::String own;
    if (m_Callback == nullptr || !m_Callback->TextFromDoubleValue(m_Control, value, own))
        return false;
    text = ToQString(own);
    return true;
}

bool SpinBoxCallbackQObject::DoubleValueFromText(const QString& text, double& value) const
{
    // Here the callback writes straight into the caller's value, so that value counts only when
    // the result is true.
    return m_Callback != nullptr && m_Callback->DoubleValueFromText(m_Control, FromQString(text), value);
}
