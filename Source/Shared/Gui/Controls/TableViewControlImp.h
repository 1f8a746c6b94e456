// TableViewControlImp: the Qt side of a TableViewControl: the sorting map, the data
// model, the signal bridge and the item delegate, each owned here. It receives the
// view's signals from the bridge and turns clicks, double clicks, selection changes and
// context-menu requests into the owner's callbacks, naming rows by the id shown.
//
// Without view (the control's widget is no QTableView) there is no bridge and no
// delegate on a view; the model still holds the rows. When it goes and the view is
// still there, the view gets back the delegate it had and no model, so a form that
// outlives its control never paints through freed objects. GUI thread only.
#pragma once

#include "Gui/Controls/IAbstractItemViewCallbackReceiver.h"
#include "Gui/Controls/TableViewColumnRecord.h"
#include "Utils/TOwnedPtr.h"

#include <QAbstractItemDelegate>
#include <QPointer>
#include <QTableView>

class AbstractItemViewCallbackQObject;
class TableViewControl;
class TableViewControlCallback;
class TableViewDataModelQObject;
class TableViewItemDelegateQObject;
class TableViewSortingMap;

class TableViewControlImp : public IAbstractItemViewCallbackReceiver
{
public:
    // columns: the control's, which outlive this part. view: null allowed.
    TableViewControlImp(TableViewControl* control, TableViewControlCallback* callback,
                        const TableViewColumnList& columns, QTableView* view);
    ~TableViewControlImp() override;

    TableViewDataModelQObject* GetModel() const { return m_Model.Get(); }
    TableViewSortingMap* GetSortingMap() const { return m_SortingMap.Get(); }
    // Null without view or once it is gone.
    QTableView* GetView() const { return m_View.data(); }

    // The owner's OnClick with the release position relative to the cell.
    void OnClicked(const QModelIndex& index) override;
    void OnDoubleClicked(const QModelIndex& index) override;
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void OnContextMenuRequested(const QModelIndex& index, const QPoint& position) override;

private:
    TableViewControl* m_Control;
    TableViewControlCallback* m_Callback;
    QPointer<QTableView> m_View;
    QPointer<QAbstractItemDelegate> m_ViewDelegate;
    // Declared in the reverse of the order they go: delegate, bridge, model, map.
    TOwnedPtr<TableViewSortingMap> m_SortingMap;
    TOwnedPtr<TableViewDataModelQObject> m_Model;
    TOwnedPtr<AbstractItemViewCallbackQObject> m_Bridge;
    TOwnedPtr<TableViewItemDelegateQObject> m_Delegate;
};
