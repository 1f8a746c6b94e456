// MenuBarCallbackQObject: the signal bridge of a menu bar or menu: its triggered and
// hovered actions go to the receiver (a null receiver, or a null action, is ignored).
// Its owner deletes it.
#pragma once

#include <QObject>

class MenuBarCallbackReceiver;
class QAction;

class MenuBarCallbackQObject : public QObject
{
    Q_OBJECT

public:
    MenuBarCallbackQObject(MenuBarCallbackReceiver* receiver, QObject* menu);

public slots:
    virtual void triggered(QAction* action);
    virtual void hovered(QAction* action);

private:
    MenuBarCallbackReceiver* m_Receiver;
};
