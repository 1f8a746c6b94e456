// ProgressDialogCallbackQObject: forwards the Cancel button of a QProgressDialog to a
// framework listener, after the dialog has been reset and hidden.
#pragma once

#include <QObject>
#include <QPointer>

class ProgressDialogCallback;
class QProgressDialog;

class ProgressDialogCallbackQObject : public QObject
{
    Q_OBJECT

public:
    // Neither is owned; the listener may be null.
    ProgressDialogCallbackQObject(ProgressDialogCallback* listener, QProgressDialog* dialog);

public slots:
    void cancelled();

private:
    ProgressDialogCallback* m_Listener;
    QPointer<QProgressDialog> m_Dialog;
};
