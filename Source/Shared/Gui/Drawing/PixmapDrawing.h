// Drawing a Qt pixmap through the framework's surfaces, for code outside the drawing
// layer (the table views' item delegates) that must not know the surfaces' Qt types.
// Rectangles are Qt's inclusive ones; a null source means the whole pixmap, else that
// part of it, scaled into the target.
#pragma once

class GuiSurface;
class MemorySurface;
class QPainter;
class QPixmap;
class QRect;

// Draws the memory surface's pixmap with the painter. False, drawing nothing, for a null
// painter or surface, a surface that is no Qt memory surface, or one without pixmap
// (the image kind has none).
bool DrawMemorySurface(QPainter* painter, MemorySurface* surface, const QRect& target, const QRect* source);
// Draws the pixmap with the surface's painter. False for a null surface or one that is no
// QtSurface; true on a QtSurface without painter, which draws nothing.
bool DrawPixmapOnSurface(GuiSurface* surface, const QPixmap& pixmap, const QRect& target, const QRect* source);
