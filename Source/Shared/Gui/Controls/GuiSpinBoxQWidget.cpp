/*
 * Lets a bridge replace the text handling of a QSpinBox: each override asks the bridge first and
 * falls back to Qt's own version when there is no bridge or it returns false.
 */
#include "Gui/Controls/GuiSpinBoxQWidget.h"

#include "Gui/Controls/SpinBoxCallbackQObject.h"

GuiSpinBoxQWidget::GuiSpinBoxQWidget(QWidget* parent) : QSpinBox(parent)
{
}

void GuiSpinBoxQWidget::SetBridge(SpinBoxCallbackQObject* bridge)
{
    m_Bridge = bridge;
}

QValidator::State GuiSpinBoxQWidget::validate(QString& text, int& position) const
{
    QValidator::State state = QValidator::Invalid;
    if (m_Bridge && m_Bridge->ValidateText(text, position, state))
        return state;
    return QSpinBox::validate(text, position);
}

int GuiSpinBoxQWidget::valueFromText(const QString& text) const
{
    int value = 0;
    if (m_Bridge && m_Bridge->ValueFromText(text, value))
        return value;
    return QSpinBox::valueFromText(text);
}

QString GuiSpinBoxQWidget::textFromValue(int value) const
{
    QString text;
    // A format produced here should also be readable by valueFromText, or edited text may give
    // another value.
    if (m_Bridge && m_Bridge->TextFromValue(value, text))
        return text;
    return QSpinBox::textFromValue(value);
}
