// GuiBitmap: construction, loading, the queries, the data array and saving. The copies
// made for the effect chain are in GuiBitmapCopies.cpp.
#include "Gui/Drawing/GuiBitmap.h"

#include "Gui/Drawing/GuiBitmapImp.h"
#include "Gui/Drawing/ImageLimits.h"
#include "Gui/Drawing/LoadedBitmap.h"
#include "Gui/Drawing/QtMemorySurface.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Drawing/WebKitSVGRenderer.h"
#include "Gui/GuiServices/DiskObject.h"
#include "Utils/KelStringList.h"

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPicture>
#include <QPixmap>

namespace {

const int kPlaceholderSize = 100;
const int kIndexedDepth = 8;
// Without anything to measure, bitmaps answer this resolution.
const double kDefaultDotsPerMm = 3.0;
const double kMmPerInch = 25.4;
const double kMmPerMetre = 1000.0;
const QRgb kWhite = 0xFFFFFFFFu;

// The image at the path; a null image when it cannot be read or declares a size beyond the
// limit (checked from the header, before any pixel is allocated). 8-bit images become
// 32-bit ARGB.
QImage* ReadImage(const QString& path)
{
    QImageReader reader(path);
    const QSize declared = reader.size();
    // When the header does not tell the size, declared is invalid and the read goes ahead without
    // this limit.
    if (declared.isValid() && !IsImageSizeAllowed(declared.width(), declared.height()))
        return new QImage();
    QImage image;
    if (!reader.read(&image))
        return new QImage();
    if (image.depth() == kIndexedDepth)
        image = image.convertToFormat(QImage::Format_ARGB32);
    return new QImage(image);
}

// The surface's pixels as their own copy: the painter of a memory surface keeps drawing
// into the surface's buffer, which a shared image would see change. (A pixmap being
// painted on answers toImage with a copy already.)
QImage* CopyOfSurface(MemorySurface* surface)
{
    // The cast gives null for a null surface as well as for another kind, so both end at the null
    // return, which becomes a raster part without image.
    const QtMemorySurface* qt = dynamic_cast<QtMemorySurface*>(surface);
    if (qt && qt->GetPixmap())
        return new QImage(qt->GetPixmap()->toImage().convertToFormat(QImage::Format_ARGB32));
    if (qt && qt->GetImage())
        return new QImage(qt->GetImage()->copy());
    return nullptr;
}

// The pointer type picks the part's constructor: a QImage makes a raster part, the renderer's
// picture a picture part. An unreadable raster file still gets a part, holding a null image, while
// an SVG load without renderer gives no part at all.
GuiBitmapImp* FromLoad(LoadedBitmap& loaded)
{
    switch (loaded.GetKind())
    {
        case LoadedBitmap::KIND_RASTER: return new GuiBitmapImp(ReadImage(ToQString(loaded.GetFile().GetPath())));
        case LoadedBitmap::KIND_SVG:
            if (!loaded.GetRenderer())
                return nullptr;
            return new GuiBitmapImp(loaded.GetRenderer()->TakePicture().release());
        default: return nullptr;
    }
}

Kel::StringList FormatNames(const QList<QByteArray>& formats)
{
    Kel::StringList names;
    // The length is bounded by the array's size and stops at the first zero byte, so padding after
    // a name does not get into the text.
    for (const QByteArray& format : formats)
        names.Append(FromQString(
            QString::fromLatin1(format.constData(), static_cast<int>(qstrnlen(format.constData(), format.size())))));
    return names;
}

} // namespace

GuiBitmap::GuiBitmap(const ResId& id) : m_Imp(new GuiBitmapImp(ReadImage(GetQtResourcePath(id, true))))
{
    // ReadImage returns an object even when it fails, so the pointer needs no null check; failure
    // shows as a null image.
    QImage* image = m_Imp.Get()->PeekImage();
    if (!image->isNull())
        return;
    QImage* placeholder = new QImage(kPlaceholderSize, kPlaceholderSize, QImage::Format_ARGB32);
    placeholder->fill(Qt::transparent);
    m_Imp.Get()->SetImage(placeholder);
}

GuiBitmap::GuiBitmap(const DiskObject& file) : m_Imp(new GuiBitmapImp(ReadImage(ToQString(file.GetPath()))))
{
}

// The part starts without image; SetDataArray then builds the image and adds this bitmap's share
// to the array's count.
GuiBitmap::GuiBitmap(GuiBitmapDataArray* array) : m_Imp(array ? new GuiBitmapImp() : nullptr)
{
    if (array)
        m_Imp.Get()->SetDataArray(array);
}

// The new array starts at count 0 and goes to 1 when the part takes it, so it is deleted with the
// last part that shares it.
GuiBitmap::GuiBitmap(const GuiColorArray& colours, int width) : GuiBitmap(new GuiBitmapDataArray(colours, width))
{
}

GuiBitmap::GuiBitmap(MemorySurface* surface) : m_Imp(new GuiBitmapImp(CopyOfSurface(surface)))
{
}

GuiBitmap::GuiBitmap(GuiBitmapImp* imp) : m_Imp(imp)
{
}

GuiBitmap::GuiBitmap(LoadedBitmap& loaded) : m_Imp(FromLoad(loaded))
{
}

GuiBitmap::GuiBitmap(const GuiBitmap& other) : m_Imp(other.m_Imp.Get() ? new GuiBitmapImp(*other.m_Imp.Get()) : nullptr)
{
}

GuiBitmap& GuiBitmap::operator=(const GuiBitmap& other)
{
    // The new part is complete before Reset lets go of the old one. If both bitmaps share an array
    // with count 2, it goes to 3 and back to 2, so the array survives the exchange.
    if (&other != this && other.m_Imp.Get())
        m_Imp.Reset(new GuiBitmapImp(*other.m_Imp.Get()));
    return *this;
}

GuiBitmap::~GuiBitmap() = default;

bool GuiBitmap::IsPicture() const
{
    return m_Imp.Get() && m_Imp.Get()->IsPicture();
}

// A picture bitmap is judged by its picture alone. It can be valid while GetQImage gives null, as
// for a picture whose bounding rectangle is empty or too large to rasterise.
bool GuiBitmap::IsValid() const
{
    const GuiBitmapImp* imp = m_Imp.Get();
    if (!imp)
        return false;
    if (imp->IsPicture())
        return imp->GetPicture() != nullptr;
    return imp->PeekImage() && !imp->PeekImage()->isNull();
}

int GuiBitmap::GetWidth() const
{
    int width = 0;
    int height = 0;
    GetSize(width, height);
    return width;
}

int GuiBitmap::GetHeight() const
{
    int width = 0;
    int height = 0;
    GetSize(width, height);
    return height;
}

void GuiBitmap::GetSize(int& width, int& height) const
{
    width = height = 0;
    const GuiBitmapImp* imp = m_Imp.Get();
    if (!imp)
        return;
    // A picture answers with its bounding rectangle even once it has an image.
    if (imp->IsPicture() && imp->GetPicture())
    {
        width = imp->GetPicture()->boundingRect().width();
        height = imp->GetPicture()->boundingRect().height();
    }
    else if (imp->PeekImage())
    {
        width = imp->PeekImage()->width();
        height = imp->PeekImage()->height();
    }
}

// Pictures answer in dots per inch and images in dots per metre, so each has its own divisor: 96
// dpi / 25.4 and 3780 dots per metre / 1000 both give about 3.78.
double GuiBitmap::GetDotsPerMmX() const
{
    const GuiBitmapImp* imp = m_Imp.Get();
    if (imp && imp->IsPicture() && imp->GetPicture())
        return imp->GetPicture()->physicalDpiX() / kMmPerInch;
    if (imp && imp->PeekImage())
        return imp->PeekImage()->dotsPerMeterX() / kMmPerMetre;
    return kDefaultDotsPerMm;
}

double GuiBitmap::GetDotsPerMmY() const
{
    const GuiBitmapImp* imp = m_Imp.Get();
    if (imp && imp->IsPicture() && imp->GetPicture())
        return imp->GetPicture()->physicalDpiY() / kMmPerInch;
    if (imp && imp->PeekImage())
        return imp->PeekImage()->dotsPerMeterY() / kMmPerMetre;
    return kDefaultDotsPerMm;
}

void GuiBitmap::SetDotsPerMmX(double dotsPerMm)
{
    // The cast drops the fraction: 3.7796 dots per mm is stored as 3779 per metre and reads back
    // as 3.779. A picture bitmap ignores the call even after it has been rasterised.
    if (!IsPicture() && m_Imp.Get() && m_Imp.Get()->PeekImage())
        m_Imp.Get()->PeekImage()->setDotsPerMeterX(static_cast<int>(dotsPerMm * kMmPerMetre));
}

void GuiBitmap::SetDotsPerMmY(double dotsPerMm)
{
    if (!IsPicture() && m_Imp.Get() && m_Imp.Get()->PeekImage())
        m_Imp.Get()->PeekImage()->setDotsPerMeterY(static_cast<int>(dotsPerMm * kMmPerMetre));
}

// Although const, this may rasterise a picture and store the result in the part, so later calls
// return the same image and PeekImage finds it too.
QImage* GuiBitmap::GetQImage() const
{
    return m_Imp.Get() ? m_Imp.Get()->GetImage() : nullptr;
}

QPicture* GuiBitmap::GetPicture() const
{
    // IsPicture is false without a part, so m_Imp can be used here without another check.
    return IsPicture() ? m_Imp.Get()->GetPicture() : nullptr;
}

GuiBitmapDataArray* GuiBitmap::GetDataArray(bool flipVertically, int row) const
{
    const GuiBitmapImp* imp = m_Imp.Get();
    if (!imp)
        return nullptr;
    // The count is not raised for the caller. The pointer holds only as long as some bitmap shares
    // the array.
    if (imp->GetDataArray())
        return imp->GetDataArray();
    // Peeks, so nothing is rasterised here: a picture bitmap gives null until GetQImage has made
    // its image.
    const QImage* image = imp->PeekImage();
    if (!image || image->isNull())
        return nullptr;
    if (row < -1 || row >= image->height())
        return nullptr;
    // Transparent pixels come out composited over white.
    QImage canvas(image->size(), QImage::Format_RGB32);
    if (canvas.isNull())
        return nullptr;
    canvas.fill(kWhite);
    {
        // The inner block ends the painter before the canvas is replaced by its mirrored copy or
        // read.
        QPainter painter(&canvas);
        painter.drawImage(0, 0, *image);
    }
    // Flipping comes before the row is picked, so row counts in the flipped picture: in an image
    // 10 rows high, row 0 is then the image's row 9.
    if (flipVertically)
        canvas = canvas.mirrored(false, true);
    // The range is half open: -1 gives 0 to the height, row 3 gives 3 to 4.
    const int firstRow = row < 0 ? 0 : row;
    const int endRow = row < 0 ? canvas.height() : row + 1;
    // Starts at count 0, which is what lets ReleaseDataArray delete it. The size below is
    // multiplied as size_t so that a large canvas does not overflow int.
    GuiBitmapDataArray* array = new GuiBitmapDataArray(canvas.width());
    array->reserve(static_cast<size_t>(canvas.width()) * static_cast<size_t>(endRow - firstRow));
    for (int y = firstRow; y < endRow; ++y)
    {
        const QRgb* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x)
            array->push_back(FromQRgb(line[x]));
    }
    return array;
}

void GuiBitmap::ConvertToPremultiplied()
{
    // Peeks as well, so a picture without image yet is left as it is, and an image made from it
    // later is not premultiplied.
    QImage* image = m_Imp.Get() ? m_Imp.Get()->PeekImage() : nullptr;
    if (image)
        *image = image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool GuiBitmap::Save(const DiskObject& file, BitmapFileFormat format, int width, int height) const
{
    const QImage* image = GetQImage();
    if (!image)
        return false;
    if (width < 1 || height < 1)
        return ExportImage(*image, file, format);
    // Width and height are applied independently, so the proportions can change: 200 x 100 saved
    // at 50 x 50 is squeezed sideways.
    return ExportImage(image->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), file, format);
}

bool GuiBitmap::GetImageFileSize(const Kel::String& path, int& width, int& height)
{
    // Qt's invalid size is -1 x -1, so on failure both outputs are -1, not 0.
    const QSize size = QImageReader(ToQString(path)).size();
    width = size.width();
    height = size.height();
    return width >= 0 && height >= 0;
}

Kel::StringList GuiBitmap::GetReadableImageFormats()
{
    return FormatNames(QImageReader::supportedImageFormats());
}

Kel::StringList GuiBitmap::GetWritableImageFormats()
{
    return FormatNames(QImageWriter::supportedImageFormats());
}
