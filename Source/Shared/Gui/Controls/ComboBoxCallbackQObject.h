// ComboBoxCallbackQObject: the signal bridge of a combo box: the Qt combo box's
// selection, edit-text, return and activation signals become calls of the control's
// ComboBoxCallback, with the control. A null callback hears nothing. Connected once, at
// construction: a box made editable later reports no return. The control owns it.
#pragma once

#include <QObject>
#include <QString>

class ComboBoxCallback;
class GuiComboBox;
class QComboBox;

class ComboBoxCallbackQObject : public QObject
{
    Q_OBJECT

public:
    // comboBox: the Qt combo box (null allowed: nothing is connected). Its line edit's
    // "returnPressed()" is connected only when the box is editable now.
    ComboBoxCallbackQObject(ComboBoxCallback* callback, GuiComboBox* control, QComboBox* comboBox);

    // The connections stay; null silences them.
    void SetCallback(ComboBoxCallback* callback) { m_Callback = callback; }

public slots:
    void currentIndexChanged(int index);
    void editTextChanged(const QString& text);
    void returnPressed();
    void activated(int index);

private:
    ComboBoxCallback* m_Callback;
    GuiComboBox* m_Control;
};
