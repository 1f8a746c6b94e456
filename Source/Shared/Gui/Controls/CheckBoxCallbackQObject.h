// CheckBoxCallbackQObject: the signal bridge of a check box. A user's click that leaves
// a tristate box partially checked checks it instead, so clicks move the box between
// unchecked and checked only; the program alone sets the third state.
#pragma once

#include <QCheckBox>
#include <QObject>
#include <QPointer>

class GuiCheckBox;

class CheckBoxCallbackQObject : public QObject
{
    Q_OBJECT

public:
    // box: null when the control has no check box; nothing is connected then.
    CheckBoxCallbackQObject(GuiCheckBox* control, QCheckBox* box);

public slots:
    void stateChanged(int state);
    void clicked(bool checked);
    void clicked();

private:
    GuiCheckBox* m_Control;
    QPointer<QCheckBox> m_Box;
};
