// UpdateTableViewDataDeferrer: puts a table back in order once per burst of added rows.
// The first row added posts one event; when the event loop delivers it (after the
// owner's code that added the rows has returned), the last sort is applied again, the
// selection captured at the first row is restored and the row of interest scrolled
// into view. The owner's own SelectRows while the event is pending replaces what was
// captured. The event type is registered with Qt once per process.
//
// Owned by the table model; an event still queued when it goes is dropped with it.
// GUI thread only.
#pragma once

#include <QEvent>
#include <QObject>
#include <vector>

class TableViewDataModelQObject;

class UpdateTableViewDataDeferrer : public QObject
{
    Q_OBJECT

public:
    explicit UpdateTableViewDataDeferrer(TableViewDataModelQObject* model);

    // Before a row is added. Idle: captures the selection (the row alone when select
    // is true, else the rows selected now), posts the event and becomes pending.
    // Pending: a selected row joins the captured selection.
    void Defer(int rowId, bool select);
    // After every SelectRows of the model: while pending, the captured selection
    // becomes the rows selected now, and the row of interest the first of them.
    void RefreshPendingSelection();
    // The refresh itself; idle afterwards.
    void Run();

    bool IsPending() const { return m_Pending; }
    // The type of the deferred-update event, registered on first use.
    static QEvent::Type GetEventType();

    bool event(QEvent* event) override;

private:
    TableViewDataModelQObject* m_Model;
    bool m_Pending = false;
    int m_PendingRowId = -1;
    // Shown row ids.
    std::vector<int> m_PendingSelection;
};
