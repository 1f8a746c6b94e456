// GuiSpinBoxQWidget: the QSpinBox the form loader makes for forms. Once a GuiSpinBox
// binds it, the control's callback may take over its text: formatting, reading and
// validating (SpinBoxCallback); otherwise, and after the control is gone, it works as
// a plain QSpinBox.
#pragma once

#include <QPointer>
#include <QSpinBox>

class SpinBoxCallbackQObject;

class GuiSpinBoxQWidget : public QSpinBox
{
    Q_OBJECT

public:
    explicit GuiSpinBoxQWidget(QWidget* parent = nullptr);

    // The bridge of the control that binds the widget (guarded, not owned).
    void SetBridge(SpinBoxCallbackQObject* bridge);

protected:
    QValidator::State validate(QString& text, int& position) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;

private:
    QPointer<SpinBoxCallbackQObject> m_Bridge;
};
