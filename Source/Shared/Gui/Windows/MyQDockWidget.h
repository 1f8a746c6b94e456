// MyQDockWidget: the dock widget of a DockableWindow; tells the window's listener when
// it is closed, before Qt closes it.
#pragma once

#include <QDockWidget>

class DockableWindow;
class DockableWindowCallback;

class MyQDockWidget : public QDockWidget
{
    Q_OBJECT

public:
    // owner and listener (null allowed) are not owned; they outlive the widget.
    MyQDockWidget(DockableWindow* owner, DockableWindowCallback* listener, QWidget* parent);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    DockableWindow* m_Owner;
    DockableWindowCallback* m_Listener;
};
