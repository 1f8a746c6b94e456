/*
 * Lets a bridge object take over the validation, parsing and formatting of a double spin box: each
 * override asks the bridge first and falls back to Qt when there is none or it answers false.
 */
#include "Gui/Controls/GuiDoubleSpinBoxQWidget.h"

#include "Gui/Controls/SpinBoxCallbackQObject.h"

GuiDoubleSpinBoxQWidget::GuiDoubleSpinBoxQWidget(QWidget* parent) : QDoubleSpinBox(parent)
{
}

void GuiDoubleSpinBoxQWidget::SetBridge(SpinBoxCallbackQObject* bridge)
{
    // Held in a QPointer, which turns null when the bridge is destroyed, so Qt's own handling then
    // returns.
    m_Bridge = bridge;
}

QValidator::State GuiDoubleSpinBoxQWidget::validate(QString& text, int& position) const
{
    QValidator::State state = QValidator::Invalid;
    if (m_Bridge && m_Bridge->ValidateText(text, position, state))
        return state;
    return QDoubleSpinBox::validate(text, position);
}

double GuiDoubleSpinBoxQWidget::valueFromText(const QString& text) const
{
    double value = 0.0;
    if (m_Bridge && m_Bridge->DoubleValueFromText(text, value))
        return value;
    return QDoubleSpinBox::valueFromText(text);
}

QString GuiDoubleSpinBoxQWidget::textFromValue(double value) const
{
    QString text;
    if (m_Bridge && m_Bridge->TextFromDoubleValue(value, text))
        return text;
    return QDoubleSpinBox::textFromValue(value);
}
