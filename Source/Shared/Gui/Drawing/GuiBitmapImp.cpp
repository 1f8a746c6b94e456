#include "Gui/Drawing/GuiBitmapImp.h"

#include "Gui/Drawing/BitmapEffectCache.h"
#include "Gui/Drawing/GuiBitmapDataArray.h"
#include "Gui/Drawing/ImageLimits.h"
#include "Gui/Drawing/PictureRendering.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <climits>

namespace {

const int kBytesPerColour = 4;

// The picture on a transparent 32-bit ARGB image of its bounding rectangle's size, the
// rectangle's top-left corner at the origin; null for an empty or oversized rectangle.
QImage* Rasterise(const QPicture& picture)
{
    const QRect bounds = picture.boundingRect();
    if (!IsImageSizeAllowed(bounds.width(), bounds.height()))
        return nullptr;
    std::unique_ptr<QImage> image(new QImage(bounds.size(), QImage::Format_ARGB32));
    if (image->isNull())
        return nullptr;
    image->fill(Qt::transparent);
    QPainter painter(image.get());
    painter.setRenderHints(kPictureRenderHints);
    painter.drawPicture(-bounds.left(), -bounds.top(), picture);
    painter.end();
    return image.release();
}

} // namespace

GuiBitmapImp::GuiBitmapImp() : GuiBitmapImp(static_cast<QImage*>(nullptr))
{
}

GuiBitmapImp::GuiBitmapImp(QImage* image) : m_DataArray(nullptr), m_Image(image), m_IsPicture(false)
{
}

GuiBitmapImp::GuiBitmapImp(QPicture* picture) : m_DataArray(nullptr), m_Picture(picture), m_IsPicture(true)
{
}

GuiBitmapImp::GuiBitmapImp(const GuiBitmapImp& other) : m_DataArray(nullptr), m_IsPicture(other.m_IsPicture)
{
    if (other.m_DataArray)
        SetDataArray(other.m_DataArray);
    else if (other.m_Image.Get())
        m_Image.Reset(new QImage(*other.m_Image.Get()));
    if (other.m_Picture.Get())
        m_Picture.Reset(new QPicture(*other.m_Picture.Get()));
}

GuiBitmapImp::~GuiBitmapImp()
{
    ReleaseDataArray();
}

void GuiBitmapImp::ReleaseDataArray()
{
    if (m_DataArray)
        m_DataArray->Release();
    m_DataArray = nullptr;
}

QImage* GuiBitmapImp::GetImage()
{
    if (!m_Image.Get() && m_Picture.Get())
        m_Image.Reset(Rasterise(*m_Picture.Get()));
    return m_Image.Get();
}

std::unique_ptr<QImage> GuiBitmapImp::TakeQImage()
{
    GetImage();
    return std::unique_ptr<QImage>(m_Image.Release());
}

void GuiBitmapImp::SetImage(QImage* image)
{
    m_Image.Reset(image);
}

void GuiBitmapImp::SetDataArray(GuiBitmapDataArray* array)
{
    m_Image.Reset(nullptr);
    // Taken first: the array may be the one this part holds already.
    array->AddRef();
    ReleaseDataArray();
    m_DataArray = array;
    const int width = array->GetWidth();
    const int64_t rows = array->GetRowCount();
    if (width <= 0 || rows <= 0 || width > INT_MAX / kBytesPerColour || rows > INT_MAX)
    {
        m_Image.Reset(new QImage());
        return;
    }
    // The colours have the layout of an RGB32 row; the wrapper borrows them, the mirrored
    // copy owns its pixels.
    const QImage wrapper(reinterpret_cast<const uchar*>(array->data()), width, static_cast<int>(rows),
                         width * kBytesPerColour, QImage::Format_RGB32);
    m_Image.Reset(new QImage(wrapper.mirrored(false, true)));
}

BitmapEffectCache& GuiBitmapImp::GetEffectCache()
{
    if (!m_EffectCache.Get())
        m_EffectCache.Reset(new BitmapEffectCache());
    return *m_EffectCache.Get();
}
