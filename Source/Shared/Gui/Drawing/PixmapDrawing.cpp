/*
 * Crosses from the framework's surface interfaces to their Qt classes with dynamic_cast, and
 * reports false when the object is of another class. One function draws with a painter it is
 * given, the other leaves the drawing to the surface.
 */
#include "Gui/Drawing/PixmapDrawing.h"

#include "Gui/Drawing/QtMemorySurface.h"
#include "Gui/Drawing/QtSurface.h"

#include <QPainter>
#include <QPixmap>

bool DrawMemorySurface(QPainter* painter, MemorySurface* surface, const QRect& target, const QRect* source)
{
    const QtMemorySurface* memory = dynamic_cast<QtMemorySurface*>(surface);
    if (!painter || !memory || !memory->GetPixmap())
        return false;
    const QPixmap& pixmap = *memory->GetPixmap();
    // Converting a QRect to QRectF keeps its width and height, so an inclusive rectangle 10 pixels
    // wide is still drawn 10 wide.
    painter->drawPixmap(QRectF(target), pixmap, source ? QRectF(*source) : QRectF(pixmap.rect()));
    return true;
}

bool DrawPixmapOnSurface(GuiSurface* surface, const QPixmap& pixmap, const QRect& target, const QRect* source)
{
    QtSurface* qtSurface = dynamic_cast<QtSurface*>(surface);
    if (!qtSurface)
        return false;
    qtSurface->DrawPixmap(target, pixmap, source);
    return true;
}
