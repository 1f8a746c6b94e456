// QtSurface: the bitmap and vector-graphic operations. They draw nothing until the
// bitmap layer (bitmaps, effects, vector graphics) exists to draw them.
#include "Gui/Drawing/QtSurface.h"

void QtSurface::DrawTiledBitmap(const GuiBitmap&, const GuiRect&, const GuiPoint&)
{
}

void QtSurface::DrawBitmapPart(const GuiBitmap&, int, int, int, int, double, int, int, int, int,
                               const BitmapEffectList*, uint8_t, IBitmapEffectCacheOwner*)
{
}

void QtSurface::DrawBitmap(const GuiBitmap&, int, int, double, const BitmapEffectList*, uint8_t,
                           IBitmapEffectCacheOwner*)
{
}

void QtSurface::DrawVectorGraphic(const GuiVectorGraphic&, int, int)
{
}

void QtSurface::DrawVectorGraphicInRect(const GuiVectorGraphic&, const GuiRect&)
{
}
