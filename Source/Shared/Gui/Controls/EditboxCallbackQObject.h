// EditboxCallbackQObject: the signal bridge of an edit control. A plain-text edit
// reports every change of its text; a line edit only the user's edits (not text set by
// the program) and Return. The callback must not be null. The control owns it.
#pragma once

#include <QObject>
#include <QString>

class EditControl;
class EditControlCallback;

class EditboxCallbackQObject : public QObject
{
    Q_OBJECT

public:
    // A QPlainTextEdit gets "textChanged()" connected; a QLineEdit "textEdited(QString)",
    // "selectionChanged()" and "returnPressed()"; a widget of another kind nothing.
    EditboxCallbackQObject(EditControl* control, QObject* edit, EditControlCallback* callback);

    // New bridges the caller owns.
    static EditboxCallbackQObject* CreateForLineEdit(EditControl* control, QObject* edit,
                                                     EditControlCallback* callback);
    static EditboxCallbackQObject* CreateForPlainTextEdit(EditControl* control, QObject* edit,
                                                          EditControlCallback* callback);

    bool IsPlainTextEdit() const;

public slots:
    virtual void textEdited(const QString& text);
    virtual void textChanged();
    virtual void selectionChanged();
    virtual void returnPressed();

private:
    QObject* m_Edit;
    EditControl* m_Control;
    EditControlCallback* m_Callback;
};
