/*
 * Prepares what the pixel effects work on: a bitmap's image in a writable, non-premultiplied form,
 * its pixel size, and an effect's rectangle cut down to valid columns and rows.
 */
#include "Gui/Drawing/BitmapEffectPixels.h"

#include "Gui/Drawing/GuiBitmap.h"

#include <QImage>
#include <QPixelFormat>
#include <algorithm>
#include <cmath>

namespace BitmapEffectPixels {

QImage* WorkingImage(GuiBitmap& bitmap)
{
    QImage* image = bitmap.GetQImage();
    if (!image || image->isNull())
        return nullptr;
    if (image->pixelFormat().premultiplied() == QPixelFormat::Premultiplied)
        *image = image->convertToFormat(QImage::Format_ARGB32);
    return image;
}

int BytesPerPixel(const QImage& image)
{
    return image.depth() / 8;
}

uint8_t ClampToByte(double value)
{
    // Written as a negation so that NaN, which fails every comparison, ends here too and never
    // reaches the cast.
    if (!(value > 0.0))
        return 0;
    return value >= 255.0 ? 255 : static_cast<uint8_t>(value);
}

Region::Region(const QImage& image, const GuiRect& rect) :
    x0(std::clamp(rect.m_Left, 0, image.width() - 1)),
    x1(std::clamp(rect.m_Right, 0, image.width() - 1)),
    y0(std::clamp(rect.m_Top, 0, image.height() - 1)),
    y1(std::clamp(rect.m_Bottom, 0, image.height() - 1))
{
}

} // namespace BitmapEffectPixels
