// What the pixel effects and the effect chain share: the working image of a bitmap and
// the region an effect covers.
#pragma once

#include "Gui/Drawing/GuiRect.h"

#include <cstdint>

class GuiBitmap;
class QImage;

namespace BitmapEffectPixels {

const int kPixelBytes = 4;

// The bitmap's raster image (made from its picture first), converted in place to
// non-premultiplied ARGB32 when it is premultiplied, so no colour byte ever exceeds
// what its alpha allows after an effect; null when there is none or it is null.
QImage* WorkingImage(GuiBitmap& bitmap);
// Bytes per pixel: depth / 8 (0 below 8 bits).
int BytesPerPixel(const QImage& image);
// A pixel's grey from its first three bytes (blue, green, red on this machine), weighted
// 0.3, 0.59 and 0.11 in that order.
inline double Luminance(const uint8_t* pixel)
{
    return 0.3 * pixel[0] + 0.59 * pixel[1] + 0.11 * pixel[2];
}
// The value truncated toward zero, within 0-255 (NaN gives 0).
uint8_t ClampToByte(double value);

// Columns x0 to x1 and rows y0 to y1, both ends included, each limited to the image.
struct Region
{
    Region(const QImage& image, const GuiRect& rect);
    bool IsEmpty() const { return x1 < x0 || y1 < y0; }

    int x0;
    int x1;
    int y0;
    int y1;
};

} // namespace BitmapEffectPixels
