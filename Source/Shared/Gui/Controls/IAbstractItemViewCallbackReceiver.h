// IAbstractItemViewCallbackReceiver: what an item view's signal bridge
// (AbstractItemViewCallbackQObject) hands on, one operation per connected signal of the
// view and its selection model. Every operation does nothing by default.
#pragma once

#include <QItemSelection>
#include <QModelIndex>
#include <QPoint>

class IAbstractItemViewCallbackReceiver
{
public:
    virtual ~IAbstractItemViewCallbackReceiver() {}

    virtual void OnActivated(const QModelIndex&) {}
    virtual void OnClicked(const QModelIndex&) {}
    virtual void OnDoubleClicked(const QModelIndex&) {}
    virtual void OnEntered(const QModelIndex&) {}
    virtual void OnPressed(const QModelIndex&) {}
    virtual void OnCurrentRowChanged(const QModelIndex& /*current*/, const QModelIndex& /*previous*/) {}
    virtual void OnSelectionChanged(const QItemSelection& /*selected*/, const QItemSelection& /*deselected*/) {}
    // index: the one at the position (invalid below the rows); position: in the viewport.
    virtual void OnContextMenuRequested(const QModelIndex& /*index*/, const QPoint& /*position*/) {}
};
