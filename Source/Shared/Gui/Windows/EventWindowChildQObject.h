// EventWindowChildQObject: the command bridge of one child widget of an EventWindow.
// A button's click becomes the window's command (DispatchCommand with the button's
// ControlId); in a dialog, a button box's accepted and rejected signals, and buttons
// 1 and 2 outside a button box, end the dialog with OK or Cancel (DialogResultHandler).
// Other widgets get a bridge without connection. The window's listener owns it.
#pragma once

#include <QObject>
#include <QPointer>

class EventWindow;

class EventWindowChildQObject : public QObject
{
    Q_OBJECT

public:
    // Connects the child's signals by their signatures: a QDialogButtonBox's
    // "accepted()" and "rejected()"; "clicked()" of any widget that has it, except the
    // buttons 1 and 2 of a button box (the box reports them).
    EventWindowChildQObject(QObject* child, EventWindow* window);

    // Null once the child was deleted.
    QObject* GetChild() const { return m_Child.data(); }

public slots:
    virtual void clicked();
    virtual void accepted();
    virtual void rejected();

private:
    void EndDialog(bool ok);

    QPointer<QObject> m_Child;
    EventWindow* m_Window;
};
