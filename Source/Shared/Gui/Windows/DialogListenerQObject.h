// DialogListenerQObject: turns the end of a framework dialog's Qt dialog into its OK or
// Cancel command: finished(1) is OK and finished(0) Cancel, through
// GuiDialog::HandleOkOrCancel (which does nothing while a command runs or once the
// dialog has ended); any other result is ignored. The dialog owns its listener, made
// the first time it is shown. GUI thread only.
#pragma once

#include <QObject>

class GuiDialog;

class DialogListenerQObject : public QObject
{
    Q_OBJECT

public:
    // Connects the dialog widget's finished(int) when the widget is a QDialog; no Qt
    // parent. The dialog is not owned and must outlive the listener.
    explicit DialogListenerQObject(GuiDialog* dialog);

    // Whether the connection to a QDialog was made.
    bool IsConnected() const { return m_Connected; }

public slots:
    void finished(int result);

private:
    GuiDialog* m_Dialog;
    bool m_Connected;
};
