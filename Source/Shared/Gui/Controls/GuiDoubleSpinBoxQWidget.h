// GuiDoubleSpinBoxQWidget: the QDoubleSpinBox the form loader makes for forms, with
// its text handling open to the callback of the GuiDoubleSpinBox that binds it, as
// GuiSpinBoxQWidget.
#pragma once

#include <QDoubleSpinBox>
#include <QPointer>

class SpinBoxCallbackQObject;

class GuiDoubleSpinBoxQWidget : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit GuiDoubleSpinBoxQWidget(QWidget* parent = nullptr);

    void SetBridge(SpinBoxCallbackQObject* bridge);

protected:
    QValidator::State validate(QString& text, int& position) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;

private:
    QPointer<SpinBoxCallbackQObject> m_Bridge;
};
