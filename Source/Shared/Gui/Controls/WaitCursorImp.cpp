/*
 * Sets QApplication's override cursor and restores the previous one on destruction; m_Overrides
 * pairs the two calls, so an object that set none restores none.
 */
#include "Gui/Controls/WaitCursorImp.h"

#include "Gui/Controls/GuiCursor.h"

#include <QApplication>

WaitCursorImp::WaitCursorImp(const GuiCursor& cursor)
{
    const QCursor* qtCursor = cursor.GetQCursor();
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr || qtCursor == nullptr ||
        qtCursor->shape() == Qt::WaitCursor)
        return;
    QApplication::setOverrideCursor(*qtCursor);
    m_Overrides = true;
}

WaitCursorImp::~WaitCursorImp()
{
    if (m_Overrides)
        QApplication::restoreOverrideCursor();
}
