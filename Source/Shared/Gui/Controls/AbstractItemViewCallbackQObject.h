// AbstractItemViewCallbackQObject: the signal bridge of an item view. It connects the
// view's activated, clicked, doubleClicked, entered and pressed signals, switches the
// view to custom context menus and connects their request, then (when the view has a
// selection model) currentRowChanged and selectionChanged, and hands each to the
// receiver. None of the three is owned. GUI thread only.
#pragma once

#include <QItemSelection>
#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QPointer>

class IAbstractItemViewCallbackReceiver;
class GuiWindow;
class QAbstractItemView;

class AbstractItemViewCallbackQObject : public QObject
{
    Q_OBJECT

public:
    AbstractItemViewCallbackQObject(GuiWindow* control, QAbstractItemView* view,
                                    IAbstractItemViewCallbackReceiver* receiver);

    GuiWindow* GetControl() const { return m_Control; }

public slots:
    void activated(const QModelIndex& index);
    void clicked(const QModelIndex& index);
    void doubleClicked(const QModelIndex& index);
    void entered(const QModelIndex& index);
    void pressed(const QModelIndex& index);
    void currentRowChanged(const QModelIndex& current, const QModelIndex& previous);
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    // Asks the view for the index at the position first.
    void customContextMenuRequested(const QPoint& position);

private:
    GuiWindow* m_Control;
    QPointer<QAbstractItemView> m_View;
    IAbstractItemViewCallbackReceiver* m_Receiver;
};
