/*
 * Forwards the signals of a Qt item view to a plain receiver interface, one slot per signal, so
 * the receiver need not be a QObject. The constructor makes the connections, and from then on the
 * slots run whenever the view or its selection model emits. The receiver is called without a
 * check, so it must outlive these connections.
 */
#include "Gui/Controls/AbstractItemViewCallbackQObject.h"

#include "Gui/Controls/IAbstractItemViewCallbackReceiver.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

AbstractItemViewCallbackQObject::AbstractItemViewCallbackQObject(GuiWindow* control, QAbstractItemView* view,
                                                                 IAbstractItemViewCallbackReceiver* receiver) :
    m_Control(control),
    m_View(view),
    m_Receiver(receiver)
{
    // Without a view nothing is connected, and the slots run only if called directly.
    if (view == nullptr)
        return;
    using Self = AbstractItemViewCallbackQObject;
    connect(view, &QAbstractItemView::activated, this, &Self::activated);
    connect(view, &QAbstractItemView::clicked, this, &Self::clicked);
    connect(view, &QAbstractItemView::doubleClicked, this, &Self::doubleClicked);
    connect(view, &QAbstractItemView::entered, this, &Self::entered);
    connect(view, &QAbstractItemView::pressed, this, &Self::pressed);
    // Qt emits customContextMenuRequested only under this policy.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QAbstractItemView::customContextMenuRequested, this, &Self::customContextMenuRequested);
    // The selection model is the one in place now. Setting another model on the view replaces it,
    // so the view needs its model before this object is built.
    if (QItemSelectionModel* selection = view->selectionModel())
    {
        connect(selection, &QItemSelectionModel::currentRowChanged, this, &Self::currentRowChanged);
        connect(selection, &QItemSelectionModel::selectionChanged, this, &Self::selectionChanged);
    }
}

void AbstractItemViewCallbackQObject::activated(const QModelIndex& index)
{
    m_Receiver->OnActivated(index);
}

void AbstractItemViewCallbackQObject::clicked(const QModelIndex& index)
{
    m_Receiver->OnClicked(index);
}

void AbstractItemViewCallbackQObject::doubleClicked(const QModelIndex& index)
{
    m_Receiver->OnDoubleClicked(index);
}

void AbstractItemViewCallbackQObject::entered(const QModelIndex& index)
{
    m_Receiver->OnEntered(index);
}

void AbstractItemViewCallbackQObject::pressed(const QModelIndex& index)
{
    m_Receiver->OnPressed(index);
}

void AbstractItemViewCallbackQObject::currentRowChanged(const QModelIndex& current, const QModelIndex& previous)
{
    m_Receiver->OnCurrentRowChanged(current, previous);
}

void AbstractItemViewCallbackQObject::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    m_Receiver->OnSelectionChanged(selected, deselected);
}

void AbstractItemViewCallbackQObject::customContextMenuRequested(const QPoint& position)
{
    // The QPointer turns null once the view is destroyed. A position over no item gives an invalid
    // index, and the receiver is still called, so it must check the index.
    const QModelIndex index = m_View.isNull() ? QModelIndex() : m_View->indexAt(position);
    m_Receiver->OnContextMenuRequested(index, position);
}
