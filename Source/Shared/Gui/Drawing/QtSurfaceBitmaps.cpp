// QtSurface: the bitmap and vector-graphic operations, over the painter functions of
// BitmapPainting.h.
#include "Gui/Drawing/BitmapPainting.h"
#include "Gui/Drawing/GuiBitmap.h"
#include "Gui/Drawing/GuiVectorGraphic.h"
#include "Gui/Drawing/QtSurface.h"

#include <QRect>
#include <algorithm>

namespace {

// Turns each request into a destination rectangle, plus a source rectangle for bitmaps, and passes
// both to the painter functions. A tiling is cut into pieces at the bitmap's edges, and each piece
// goes through DrawBitmapPart, which does the mirroring. The tiling therefore works in unmirrored
// coordinates throughout and must put the surface's clip back at its end.
const uint8_t kOpaque = 255;

// Where a tiling starts inside the bitmap: (start - phase) modulo the size, 0 without a
// phase.
int TileOffset(int start, int phase, int size)
{
    // A phase of 0 starts the tiling at the bitmap's own edge wherever the destination lies: start
    // 10 and size 8 give 0, not 2.
    if (phase == 0)
        return 0;
    // The remainder takes the sign of the dividend, so a negative one is moved up by one size:
    // start 10, phase 25, size 8 gives -7, then 1. The size must be above 0, which the caller
    // tests first.
    const int64_t offset = (static_cast<int64_t>(start) - phase) % size;
    return static_cast<int>(offset < 0 ? offset + size : offset);
}

} // namespace

void QtSurface::DrawTiledBitmap(const GuiBitmap& bitmap, const GuiRect& destination, const GuiPoint& phase)
{
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    if (!m_Painter || width <= 0 || height <= 0)
        return;
    const int x0 = TileOffset(destination.m_Left, phase.m_X, width);
    const int y0 = TileOffset(destination.m_Top, phase.m_Y, height);
    GuiClipRegion saved;
    SetClipRegion(GuiClipRegion(destination.m_Left, destination.m_Top, destination.m_Right, destination.m_Bottom),
                  &saved);
    for (int x = destination.m_Left; x < destination.m_Right;)
    {
        const int sourceLeft = x == destination.m_Left ? x0 : 0;
        // Each piece ends at the bitmap's edge or the destination's, whichever comes first.
        // Destination 0 to 20, width 8 and phase 3 give pieces of 3, 8, 8 and 1. No piece is
        // empty, so the loop ends, exactly on the right edge.
        const int sourceRight =
            static_cast<int>(std::min<int64_t>(width, sourceLeft + (static_cast<int64_t>(destination.m_Right) - x)));
        for (int y = destination.m_Top; y < destination.m_Bottom;)
        {
            const int sourceTop = y == destination.m_Top ? y0 : 0;
            const int sourceBottom = static_cast<int>(
                std::min<int64_t>(height, sourceTop + (static_cast<int64_t>(destination.m_Bottom) - y)));
            DrawBitmapPart(bitmap, x, y, x + (sourceRight - sourceLeft), y + (sourceBottom - sourceTop), 0.0,
                           sourceLeft, sourceTop, sourceRight, sourceBottom, nullptr, kOpaque, nullptr);
            y += sourceBottom - sourceTop;
        }
        x += sourceRight - sourceLeft;
    }
    SetClipRegion(saved, nullptr);
}

void QtSurface::DrawBitmapPart(const GuiBitmap& bitmap, int left, int top, int right, int bottom, double angle,
                               int sourceLeft, int sourceTop, int sourceRight, int sourceBottom,
                               const BitmapEffectList* effects, uint8_t opacity, IBitmapEffectCacheOwner* cacheOwner)
{
    if (!m_Painter)
        return;
    int mirroredTop = Scaler().MirrorY(top);
    int mirroredBottom = Scaler().MirrorY(bottom);
    // Mirroring reverses the order of the edges. Only the destination is reordered; the source
    // rows are passed on as given.
    if (mirroredTop > mirroredBottom)
        std::swap(mirroredTop, mirroredBottom);
    DrawBitmapOnPainter(m_Painter, bitmap, left, mirroredTop, right, mirroredBottom, angle, sourceLeft, sourceTop,
                        sourceRight, sourceBottom, effects, opacity, cacheOwner);
}

void QtSurface::DrawBitmap(const GuiBitmap& bitmap, int x, int y, double angle, const BitmapEffectList* effects,
                           uint8_t opacity, IBitmapEffectCacheOwner* cacheOwner)
{
    if (!m_Painter)
        return;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    // Only the top is mirrored; the height is added afterwards, so the picture extends down from
    // the mirrored point.
    const int top = Scaler().MirrorY(y);
    DrawBitmapOnPainter(m_Painter, bitmap, x, top, x + width, top + height, angle, 0, 0, width, height, effects,
                        opacity, cacheOwner);
}

void QtSurface::DrawVectorGraphic(const GuiVectorGraphic& graphic, int x, int y)
{
    DrawVectorGraphicOnPainter(m_Painter, graphic, GuiRect(x, y, x + graphic.GetWidth(), y + graphic.GetHeight()));
}

void QtSurface::DrawVectorGraphicInRect(const GuiVectorGraphic& graphic, const GuiRect& rect)
{
    DrawVectorGraphicOnPainter(m_Painter, graphic, rect);
}
