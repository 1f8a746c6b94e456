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
    if (view == nullptr)
        return;
    connect(view, SIGNAL(activated(QModelIndex)), this, SLOT(activated(QModelIndex)));
    connect(view, SIGNAL(clicked(QModelIndex)), this, SLOT(clicked(QModelIndex)));
    connect(view, SIGNAL(doubleClicked(QModelIndex)), this, SLOT(doubleClicked(QModelIndex)));
    connect(view, SIGNAL(entered(QModelIndex)), this, SLOT(entered(QModelIndex)));
    connect(view, SIGNAL(pressed(QModelIndex)), this, SLOT(pressed(QModelIndex)));
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(customContextMenuRequested(QPoint)));
    if (QItemSelectionModel* selection = view->selectionModel())
    {
        connect(selection, SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), this,
                SLOT(currentRowChanged(QModelIndex, QModelIndex)));
        connect(selection, SIGNAL(selectionChanged(QItemSelection, QItemSelection)), this,
                SLOT(selectionChanged(QItemSelection, QItemSelection)));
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
    const QModelIndex index = m_View.isNull() ? QModelIndex() : m_View->indexAt(position);
    m_Receiver->OnContextMenuRequested(index, position);
}
