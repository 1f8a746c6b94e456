/*
 * Merges a burst of Defer() calls into one posted event, whose delivery to event() calls Run() to
 * sort, select and scroll. m_Pending marks the burst: the first call captures the state and posts,
 * later ones can only add to the selection.
 */
#include "Gui/Controls/UpdateTableViewDataDeferrer.h"

#include "Gui/Controls/TableViewDataModelQObject.h"

#include <QCoreApplication>

UpdateTableViewDataDeferrer::UpdateTableViewDataDeferrer(TableViewDataModelQObject* model) : m_Model(model)
{
}

QEvent::Type UpdateTableViewDataDeferrer::GetEventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void UpdateTableViewDataDeferrer::Defer(int rowId, bool select)
{
    if (m_Pending)
    {
        if (select)
            m_PendingSelection.push_back(rowId);
        return;
    }
    // The first row of the burst stays the scroll target unless RefreshPendingSelection() picks
    // another.
    m_PendingRowId = rowId;
    m_PendingSelection.clear();
    if (select)
        m_PendingSelection.push_back(rowId);
    else
        m_Model->GetSelectedRowIds(m_PendingSelection);
    QCoreApplication::postEvent(this, new QEvent(GetEventType()));
    m_Pending = true;
}

void UpdateTableViewDataDeferrer::RefreshPendingSelection()
{
    if (!m_Pending)
        return;
    m_Model->GetSelectedRowIds(m_PendingSelection);
    if (!m_PendingSelection.empty())
        m_PendingRowId = m_PendingSelection.front();
}

void UpdateTableViewDataDeferrer::Run()
{
    // The re-sort leaves the selection alone: the one captured is restored next.
    m_Model->SortForRefresh();
    // SelectRows() leads back to RefreshPendingSelection(), which rewrites m_PendingSelection
    // while m_Pending is still true, so a copy is passed.
    const std::vector<int> selection = m_PendingSelection;
    m_Model->SelectRows(selection);
    if (m_Model->HasShownCells() && m_PendingRowId >= 0)
        m_Model->ScrollToRow(m_PendingRowId, false, false);
    m_Pending = false;
    m_PendingRowId = -1;
    m_PendingSelection.clear();
}

bool UpdateTableViewDataDeferrer::event(QEvent* event)
{
    if (event->type() != GetEventType())
        return QObject::event(event);
    Run();
    return true;
}
