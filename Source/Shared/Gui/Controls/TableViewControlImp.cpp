/*
 * Puts a model and a delegate that share one sorting map behind the view, and takes them off again
 * on destruction. The view's signals come back through the bridge; for clicks and double clicks
 * the map turns the index into a column record and the row id shown there before the owner is
 * called.
 */
#include "Gui/Controls/TableViewControlImp.h"

#include "Gui/Controls/AbstractItemViewCallbackQObject.h"
#include "Gui/Controls/TableViewControl.h"
#include "Gui/Controls/TableViewControlCallback.h"
#include "Gui/Controls/TableViewDataModelQObject.h"
#include "Gui/Controls/TableViewItemDelegateQObject.h"
#include "Gui/Controls/TableViewSortingMap.h"

TableViewControlImp::TableViewControlImp(TableViewControl* control, TableViewControlCallback* callback,
                                         const TableViewColumnList& columns, QTableView* view) :
    m_Control(control),
    m_Callback(callback),
    m_View(view),
    m_SortingMap(new TableViewSortingMap(columns)),
    m_Model(new TableViewDataModelQObject(callback, control, view, m_SortingMap.Get())),
    m_Delegate(new TableViewItemDelegateQObject(callback, control, view, m_SortingMap.Get()))
{
    if (view == nullptr)
        return;
    // setModel gives the view a new selection model, so the bridge, which reports selection
    // changes, is made only after it.
    view->setModel(m_Model.Get());
    m_Model.Get()->ApplyRowHeight(control->GetRowHeight());
    m_Bridge.Reset(new AbstractItemViewCallbackQObject(control, view, this));
    // Remembered before it is replaced, for the destructor to put back; the QPointer becomes null
    // if that delegate is deleted meanwhile.
    m_ViewDelegate = view->itemDelegate();
    view->setItemDelegate(m_Delegate.Get());
    view->setTabKeyNavigation(false);
}

TableViewControlImp::~TableViewControlImp()
{
    QTableView* view = m_View.data();
    if (view == nullptr)
        return;
    // The model first: open editors go while their delegate still exists.
    if (view->model() == m_Model.Get())
        view->setModel(nullptr);
    // A delegate that someone else has set since then is left in place.
    if (view->itemDelegate() == m_Delegate.Get())
        view->setItemDelegate(m_ViewDelegate.data());
}

void TableViewControlImp::OnClicked(const QModelIndex& index)
{
    int rowId = -1;
    const TableViewColumnRecord* record = m_SortingMap.Get()->GetCellOfIndex(index, rowId);
    if (record == nullptr || m_View.isNull())
        return;
    // Qt's clicked signal carries only the index, so the mouse position comes from the delegate.
    const QPoint release = m_Delegate.Get()->GetLastReleasePosition();
    // Subtracts the cell's corner in the viewport: a release at x 130 in a column starting at 100
    // gives 30, and one at 5 in a column scrolled to -20 gives 25.
    const GuiPoint inCell(release.x() - m_View->columnViewportPosition(index.column()),
                          release.y() - m_View->rowViewportPosition(index.row()));
    m_Callback->OnClick(m_Control, record->m_ColumnId, rowId, inCell);
}

void TableViewControlImp::OnDoubleClicked(const QModelIndex& index)
{
    int rowId = -1;
    const TableViewColumnRecord* record = m_SortingMap.Get()->GetCellOfIndex(index, rowId);
    // Needs no cell geometry, so unlike OnClicked it does not look at the view.
    if (record != nullptr)
        m_Callback->OnDoubleClick(m_Control, record->m_ColumnId, rowId);
}

void TableViewControlImp::OnSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    m_Callback->OnSelectionChanged(m_Control);
}

void TableViewControlImp::OnContextMenuRequested(const QModelIndex&, const QPoint& position)
{
    m_Callback->OnContextMenu(m_Control, GuiPoint(position.x(), position.y()));
}
