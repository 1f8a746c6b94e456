#pragma once

// The panel's tables were laid out for another system's smaller font: a column is
// widened to what its texts need in the fonts of this one.

#include <QString>
#include <QStringList>

class TableViewControl;

// The width, in pixels, a column of the table needs to show its title with the sort
// mark beside it, and each of the texts in a cell, whole; 0 when the table has no view.
int ColumnWidthToFit(TableViewControl& table, const QString& title, const QStringList& texts);
