// DockableWindowCallbackQObject: the signal bridge of a dock window. Area changes and
// floating reach the window and its listener at once; visibility changes are counted
// and posted to the bridge itself, so that a hide and a show within one turn of the
// event loop tell the listener nothing.
#pragma once

#include <QDockWidget>
#include <QObject>
#include <QPointer>

class DockableWindow;
class DockableWindowCallback;

class DockableWindowCallbackQObject : public QObject
{
    Q_OBJECT

public:
    // dock: null connects nothing. listener: null allowed. The owner outlives the bridge.
    DockableWindowCallbackQObject(QDockWidget* dock, DockableWindowCallback* listener, DockableWindow* owner);

    bool event(QEvent* event) override;

public slots:
    void dockLocationChanged(Qt::DockWidgetArea area);
    void topLevelChanged(bool topLevel);
    void visibilityChanged(bool visible);

private:
    QPointer<QDockWidget> m_Dock;
    DockableWindowCallback* m_Listener;
    DockableWindow* m_Owner;
    int m_VisibilityCount;
    int m_ReportedCount;
};
