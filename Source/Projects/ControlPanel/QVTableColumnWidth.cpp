#include "Projects/ControlPanel/QVTableColumnWidth.h"

#include "Gui/Controls/TableViewControl.h"

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <algorithm>

namespace {
// The grid line between two cells takes one pixel of the column.
const int kGridLineWidth = 1;
} // namespace

int ColumnWidthToFit(TableViewControl& table, const QString& title, const QStringList& texts)
{
    const QTableView* view = table.GetQTableView();
    if (!view)
        return 0;
    const QHeaderView* header = view->horizontalHeader();
    // The title as the header sizes a section: in bold, with a square of the header's
    // height and a margin for the sort mark.
    QStyleOptionHeader option;
    option.initFrom(header);
    option.orientation = Qt::Horizontal;
    option.text = title;
    QFont bold = header->font();
    bold.setBold(true);
    option.fontMetrics = QFontMetrics(bold);
    const QSize titleSize = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
    const int markMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header);
    int width = titleSize.width() + titleSize.height() + markMargin;
    // A cell's text keeps this margin on each side (Qt's item delegates).
    const int cellMargin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    for (const QString& text : texts)
        width = std::max(width, view->fontMetrics().horizontalAdvance(text) + 2 * cellMargin + kGridLineWidth);
    return width;
}
