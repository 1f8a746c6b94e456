/*
 * Creates an off-screen picture of one of three kinds and, once it has proved usable, the
 * QtSurface that draws into it. The presence of that surface marks success: the factories test it
 * and turn a failed object into null. Saving and measuring first go through ToImage, which gives
 * them a QImage whatever the kind. The picture has to outlive the surface drawing into it, which
 * fixes the order of construction and destruction.
 */
#include "Gui/Drawing/QtMemorySurface.h"

#include "Gui/Drawing/QtSurface.h"

#include <QBitmap>
#include <QImage>
#include <QPixmap>
#include <algorithm>

namespace {

// The one format that content bounds compare in: non-premultiplied 0xAARRGGBB.
const QImage::Format kCompareFormat = QImage::Format_ARGB32;

} // namespace

QtMemorySurface::QtMemorySurface(int width, int height, int kind) : m_Kind(kind)
{
    if (width < 1 || height < 1)
        return;
    QPaintDevice* device = nullptr;
    switch (kind)
    {
        case KIND_PIXMAP:
            m_Pixmap.Reset(new QPixmap(width, height));
            device = m_Pixmap.Get();
            break;
        case KIND_BITMAP:
            // QBitmap derives from QPixmap, so both kinds share m_Pixmap and are treated alike
            // from here on.
            m_Pixmap.Reset(new QBitmap(width, height));
            device = m_Pixmap.Get();
            break;
        case KIND_IMAGE:
            m_Image.Reset(new QImage(width, height, QImage::Format_ARGB32));
            device = m_Image.Get();
            break;
        // An unknown kind must return here, because device is still null and is dereferenced
        // below.
        default: return;
    }
    // Qt answers a size it cannot hold with a null picture.
    if (device->width() < 1 || device->height() < 1 || !device->paintEngine())
    {
        // Drops the refused picture, so that this failure leaves the object as empty as a size
        // below 1 does.
        m_Pixmap.Reset(nullptr);
        m_Image.Reset(nullptr);
        return;
    }
    m_Surface.Reset(new QtSurface(device));
}

QtMemorySurface::QtMemorySurface(uint64_t, int width, int height, int kind) : QtMemorySurface(width, height, kind)
{
}

QtMemorySurface::~QtMemorySurface()
{
    // The surface goes first because it refers to the image or pixmap; Qt requires a paint device
    // to outlive a painter active on it.
    m_Surface.Reset(nullptr);
    m_Image.Reset(nullptr);
    m_Pixmap.Reset(nullptr);
}

GuiSurface* QtMemorySurface::GetSurface()
{
    return m_Surface.Get();
}

const GuiSurface* QtMemorySurface::GetConstSurface() const
{
    return m_Surface.Get();
}

GuiRect QtMemorySurface::GetRect() const
{
    const QtSurface* surface = dynamic_cast<const QtSurface*>(m_Surface.Get());
    if (!surface || !surface->GetDevice())
        return GuiRect();
    return GuiRect(0, 0, surface->GetDevice()->width(), surface->GetDevice()->height());
}

QImage QtMemorySurface::ToImage() const
{
    // The copy shares its pixels with m_Image until one side is modified, so it is cheap, but a
    // write to the original while the copy lives would detach it.
    if (m_Image.Get())
        return *m_Image.Get();
    if (m_Pixmap.Get())
        return m_Pixmap.Get()->toImage();
    return QImage();
}

bool QtMemorySurface::Save(const DiskObject& file, BitmapFileFormat format)
{
    const QImage image = ToImage();
    return !image.isNull() && ExportImage(image, file, format);
}

bool QtMemorySurface::SaveWithResolution(const DiskObject& file, uint32_t dotsPerMetreX, uint32_t dotsPerMetreY,
                                         BitmapFileFormat format)
{
    // Set on the surface's own image before any copy of it exists: a shared image would
    // detach from the buffer its painter writes.
    if (m_Image.Get())
    {
        // The resolution stays on the surface's image after the save.
        m_Image.Get()->setDotsPerMeterX(static_cast<int>(dotsPerMetreX));
        m_Image.Get()->setDotsPerMeterY(static_cast<int>(dotsPerMetreY));
    }
    QImage image = ToImage();
    if (image.isNull())
        return false;
    // Needed for the pixmap kinds, whose image is made only by ToImage and so missed the step
    // above. Qt ignores a value of 0 here, which keeps the existing resolution.
    image.setDotsPerMeterX(static_cast<int>(dotsPerMetreX));
    image.setDotsPerMeterY(static_cast<int>(dotsPerMetreY));
    return ExportImage(image, file, format);
}

void QtMemorySurface::FindContentBounds(int& left, int& top, int& right, int& bottom, GuiColor background) const
{
    left = top = right = bottom = 0;
    const QImage picture = ToImage();
    if (picture.isNull())
        return;
    // The scan below reads each pixel as one 32-bit QRgb, so one-bit and premultiplied pictures
    // have to be converted before their lines are cast and compared.
    const QImage image = picture.format() == kCompareFormat ? picture : picture.convertToFormat(kCompareFormat);
    const QRgb backgroundValue = ToQRgb(background);
    const int width = image.width();
    const int height = image.height();
    int firstRow = -1;
    int lastRow = -1;
    // Starts past the right edge, and lastColumn before the left one, so that the first row with
    // content replaces both.
    int firstColumn = width;
    int lastColumn = -1;
    for (int y = 0; y < height; ++y)
    {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const QRgb* end = line + width;
        const QRgb* first = std::find_if(line, end, [&](QRgb pixel) { return pixel != backgroundValue; });
        if (first == end)
            continue;
        // Searches backwards from the line's end and stops at first at the latest, since that
        // pixel is known to differ. base() of a reverse iterator points one past the element
        // found, hence the subtraction.
        const QRgb* last =
            std::find_if(std::reverse_iterator<const QRgb*>(end), std::reverse_iterator<const QRgb*>(first),
                         [&](QRgb pixel) { return pixel != backgroundValue; })
                .base() -
            1;
        if (firstRow < 0)
            firstRow = y;
        lastRow = y;
        firstColumn = std::min(firstColumn, static_cast<int>(first - line));
        lastColumn = std::max(lastColumn, static_cast<int>(last - line));
    }
    // No row held a differing pixel, so the whole picture is reported instead of an empty
    // rectangle.
    if (firstRow < 0)
    {
        right = width;
        bottom = height;
        return;
    }
    // One row and column of margin at the top and left; the bottom and right end just
    // after the content.
    top = std::max(0, firstRow - 1);
    // With content in columns 3 to 5 and rows 0 to 4 of a 10 x 10 picture, the result is left 2,
    // top 0, right 6, bottom 5: the margin is cut off at the picture's edge.
    left = std::max(0, firstColumn - 1);
    bottom = std::min(height, lastRow + 1);
    right = std::min(width, lastColumn + 1);
}

MemorySurface::~MemorySurface() = default;

namespace {

// Takes the object over: it is either passed on to the caller, who then owns it, or deleted here,
// so a failed creation leaks nothing.
MemorySurface* MadeOrNull(QtMemorySurface* surface)
{
    if (surface->GetSurface())
        return surface;
    delete surface;
    return nullptr;
}

} // namespace

MemorySurface* MemorySurface::CreatePixmapSurface(int width, int height)
{
    return MadeOrNull(new QtMemorySurface(width, height, QtMemorySurface::KIND_PIXMAP));
}

MemorySurface* MemorySurface::CreateBitmapSurface(int width, int height)
{
    return MadeOrNull(new QtMemorySurface(width, height, QtMemorySurface::KIND_BITMAP));
}

MemorySurface* MemorySurface::CreateImageSurface(int width, int height)
{
    return MadeOrNull(new QtMemorySurface(width, height, QtMemorySurface::KIND_IMAGE));
}

MemorySurface* MemorySurface::CreateImageSurface(uint64_t, int width, int height)
{
    // Two arguments select the overload above, so this is no recursion.
    return CreateImageSurface(width, height);
}
