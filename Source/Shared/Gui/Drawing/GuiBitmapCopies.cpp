// GuiBitmap: the copies that the effect chain works on.
#include "Gui/Drawing/GuiBitmap.h"
#include "Gui/Drawing/GuiBitmapImp.h"
#include "Gui/Drawing/PictureRendering.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QTransform>

namespace {

const int kIndexedDepth = 8;

// Equal edges count as empty too, so the widths and heights taken from an accepted rectangle are
// at least 1.
bool IsEmpty(const GuiRect& rect)
{
    return rect.m_Right <= rect.m_Left || rect.m_Bottom <= rect.m_Top;
}

// The source part of the picture drawn into width x height, turned by degrees about the
// canvas centre; what lies outside the source part is cleared when turned.
QImage* DrawTurnedPicture(const QPicture& picture, const GuiRect& source, int width, int height, double degrees)
{
    const QSize canvasSize = RotatedCanvasSize(width, height, degrees);
    std::unique_ptr<QImage> canvas(new QImage(canvasSize, QImage::Format_ARGB32));
    if (canvas->isNull())
        return nullptr;
    canvas->fill(Qt::transparent);
    QPainter painter(canvas.get());
    painter.setRenderHints(kPictureRenderHints);
    const QPointF centre(canvasSize.width() / 2.0, canvasSize.height() / 2.0);
    // Painter transforms act on the drawing in reverse order of the calls: the centre moves to the
    // origin, the turn happens there, then the centre moves back.
    painter.translate(centre);
    painter.rotate(degrees);
    painter.translate(-centre);
    const QRectF sourceRect(source.m_Left, source.m_Top, source.m_Right - source.m_Left,
                            source.m_Bottom - source.m_Top);
    // Centres the unturned target on the canvas: a width of 100 on a canvas 140 wide starts at 20.
    const QRectF target((canvasSize.width() - width) / 2.0, (canvasSize.height() - height) / 2.0, width, height);
    QTransform sourceToTarget;
    // The true argument combines the mapping with the turn already set, so the source is scaled to
    // the target first and turned after; replacing the transform would lose the turn.
    if (QTransform::quadToQuad(Corners(sourceRect), Corners(target), sourceToTarget))
        painter.setTransform(sourceToTarget, true);
    painter.drawPicture(0, 0, picture);
    if (degrees != 0.0)
    {
        // The kept area must be mapped before resetTransform, while the painter still holds scale
        // and turn. The clearing below then works in plain canvas pixels.
        const QPolygonF kept = painter.transform().map(QPolygonF(QRectF(sourceRect)));
        painter.resetTransform();
        QPainterPath outside;
        outside.addRect(canvas->rect());
        QPainterPath inside;
        inside.addPolygon(kept);
        // Clear mode erases whatever the path covers; normal blending with a transparent brush
        // would leave the pixels unchanged.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillPath(outside.subtracted(inside), Qt::transparent);
    }
    // The painter must let go of the canvas before the caller gets it.
    painter.end();
    return canvas.release();
}

} // namespace

GuiBitmap* GuiBitmap::CreateTransformedCopy(const GuiBitmap& source, const GuiRect& sourceRect, int width, int height,
                                            bool needsAlpha, double angle)
{
    GuiBitmapImp* from = source.GetImp();
    // The cast is needed to choose among the constructors that take a pointer. This result has no
    // part, while the failures further down give a part without image; neither is valid.
    if (!from || IsEmpty(sourceRect) || width < 1 || height < 1)
        return new GuiBitmap(static_cast<GuiBitmapImp*>(nullptr));
    if (from->IsPicture() && !from->GetPicture())
        return new GuiBitmap(new GuiBitmapImp());
    // The result is a raster bitmap, no longer a picture, and a failed drawing gives a part
    // without image.
    if (from->IsPicture())
        return new GuiBitmap(
            new GuiBitmapImp(DrawTurnedPicture(*from->GetPicture(), sourceRect, width, height, angle)));
    const QImage* image = from->GetImage();
    if (!image)
        return new GuiBitmap(new GuiBitmapImp());
    // Where the source part reaches outside the image, Qt fills the copy with zero pixels, so the
    // part keeps its full size and the scale stays right.
    const QImage part = image->copy(ToQRect(sourceRect));
    if (part.isNull())
        return new GuiBitmap(new GuiBitmapImp());
    const QImage scaled = part.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (scaled.isNull())
        return new GuiBitmap(new GuiBitmapImp());
    // An RGB32 image is converted only when alpha is asked for; an 8-bit one is converted either
    // way.
    const bool convert = (needsAlpha && !scaled.hasAlphaChannel()) || scaled.depth() == kIndexedDepth;
    return new GuiBitmap(
        new GuiBitmapImp(new QImage(convert ? scaled.convertToFormat(QImage::Format_ARGB32) : scaled)));
}

GuiBitmap* GuiBitmap::CreateWithAlpha(const GuiBitmap& source)
{
    GuiBitmapImp* from = source.GetImp();
    if (!from)
        return new GuiBitmap(static_cast<GuiBitmapImp*>(nullptr));
    if (from->IsPicture())
    {
        QPicture* picture = from->GetPicture();
        // Both branches have the type QPicture*, so even a null picture makes a picture part and
        // the copy stays a picture bitmap.
        return new GuiBitmap(new GuiBitmapImp(picture ? new QPicture(*picture) : nullptr));
    }
    const QImage* image = from->GetImage();
    if (!image)
        return new GuiBitmap(new GuiBitmapImp());
    // An array's image is opaque RGB32, so it is always converted here: no copy shares
    // the array.
    return new GuiBitmap(new GuiBitmapImp(
        new QImage(image->hasAlphaChannel() ? *image : image->convertToFormat(QImage::Format_ARGB32))));
}
