// PopupMenuCallbackQObject: the signal bridge of one pop-up menu. A chosen entry
// becomes the pending action; when the menu defers its commands it is also posted as
// a PerformQActionEvent, so the owner hears of it from the event loop, after Qt has
// finished with the menu. Every choice is performed once: by its event, or by the
// bridge's destruction when that comes first (with deferral off, only then).
//
// Only a top-level or stand-alone menu's bridge listens: Qt reports a sub-menu's
// choices through the top-level menu, whose bridge performs them with its own flags.
#pragma once

#include <QObject>
#include <QPointer>

class GuiPopupMenuImp;
class QAction;
class QMenu;

class PopupMenuCallbackQObject : public QObject
{
    Q_OBJECT

public:
    // popup: not owned, outlives the bridge.
    PopupMenuCallbackQObject(GuiPopupMenuImp* popup, QMenu* menu);
    // Performs a pending action.
    ~PopupMenuCallbackQObject() override;

    bool event(QEvent* event) override;
    QAction* GetPendingAction() const { return m_Pending.data(); }

public slots:
    void triggered(QAction* action);
    void hovered(QAction* action);

private:
    void PerformAction(QAction* action);

    GuiPopupMenuImp* m_Popup;
    QPointer<QAction> m_Pending;
};
