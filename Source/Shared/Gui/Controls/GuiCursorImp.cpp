/*
 * Builds the QCursor behind a cursor object from a shape number, an existing handle or a bitmap.
 * Each constructor makes nothing unless a QApplication exists, and the last two fall back to an
 * arrow when their source holds no cursor or image.
 */
#include "Gui/Controls/GuiCursorImp.h"

#include "Gui/Controls/CursorHandle.h"
#include "Gui/Drawing/GuiBitmap.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

namespace {

// Cursors need the widgets' application; a console program has none.
bool HasWidgetApplication()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

Qt::CursorShape GuiCursorImp::ToQtShape(int shape)
{
    // The position in this table is the shape number, so the entries must keep their order: 0 is
    // WaitCursor, 3 ArrowCursor, 8 OpenHandCursor; 9 and -1 give the arrow.
    static const Qt::CursorShape shapes[] = {
        Qt::WaitCursor,    Qt::CrossCursor,     Qt::WhatsThisCursor, Qt::ArrowCursor,    Qt::SizeVerCursor,
        Qt::SizeHorCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::OpenHandCursor,
    };
    const int count = static_cast<int>(sizeof shapes / sizeof shapes[0]);
    return shape >= 0 && shape < count ? shapes[shape] : Qt::ArrowCursor;
}

GuiCursorImp::GuiCursorImp(int shape)
{
    if (HasWidgetApplication())
        m_Cursor = std::make_unique<QCursor>(ToQtShape(shape));
}

GuiCursorImp::GuiCursorImp(const CursorHandle& handle)
{
    if (!HasWidgetApplication())
        return;
    const QCursor* cursor = handle.GetQCursor();
    // A copy, so this cursor does not depend on how long the handle's one lives.
    m_Cursor = std::make_unique<QCursor>(cursor != nullptr ? *cursor : QCursor(Qt::ArrowCursor));
}

GuiCursorImp::GuiCursorImp(const GuiBitmap& bitmap, int hotX, int hotY)
{
    if (!HasWidgetApplication())
        return;
    const QImage* image = bitmap.GetQImage();
    if (image == nullptr || image->isNull())
        m_Cursor = std::make_unique<QCursor>(Qt::ArrowCursor);
    else
        m_Cursor = std::make_unique<QCursor>(QPixmap::fromImage(*image), hotX, hotY);
}
