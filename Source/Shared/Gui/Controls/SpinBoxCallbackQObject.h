// SpinBoxCallbackQObject: the bridge of a spin box: the widget's value changes reach
// the callback (when there is one), and the framework's spin-box widgets ask it for
// their text handling. The control owns it; the widgets only guard it, so a widget
// that outlives its control calls nothing.
#pragma once

#include <QAbstractSpinBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QValidator>

class GuiAbstractSpinBox;
class SpinBoxCallback;

class SpinBoxCallbackQObject : public QObject
{
    Q_OBJECT

public:
    // widget: the control's spin box, null allowed; callback: null allowed.
    SpinBoxCallbackQObject(GuiAbstractSpinBox* control, QAbstractSpinBox* widget, SpinBoxCallback* callback);

    // The callback's text handling for the widgets; false when there is no callback or
    // it left the request to Qt.
    bool ValidateText(const QString& text, int position, QValidator::State& state) const;
    bool TextFromValue(int value, QString& text) const;
    bool ValueFromText(const QString& text, int& value) const;
    bool TextFromDoubleValue(double value, QString& text) const;
    bool DoubleValueFromText(const QString& text, double& value) const;

public slots:
    void valueChanged();

private:
    GuiAbstractSpinBox* m_Control;
    QPointer<QAbstractSpinBox> m_Widget;
    SpinBoxCallback* m_Callback;
};
