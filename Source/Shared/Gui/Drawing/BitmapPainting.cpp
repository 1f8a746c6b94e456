/*
 * Draws bitmaps, recorded pictures and SVG drawings on a QPainter. A bitmap call first settles
 * what to draw: the plain image, the picture to replay, a cached effect result or a freshly made
 * one. It then turns the painter about the destination's centre, unless the effects already turned
 * the picture, and draws. A fresh result is handed to the cache last, because the drawing still
 * reads it. The painter's transform is put back by a guard object, its opacity and clip by the
 * drawing steps themselves.
 */
#include "Gui/Drawing/BitmapPainting.h"

#include "Gui/Drawing/BitmapEffectCache.h"
#include "Gui/Drawing/BitmapEffectChain.h"
#include "Gui/Drawing/BitmapEffectList.h"
#include "Gui/Drawing/BitmapEffects.h"
#include "Gui/Drawing/GuiBitmap.h"
#include "Gui/Drawing/GuiBitmapImp.h"
#include "Gui/Drawing/GuiVectorGraphic.h"
#include "Gui/Drawing/PictureRendering.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPicture>
#include <QSvgRenderer>
#include <memory>
#include <optional>

namespace {

// The pi that turns the caller's radians into the painter's degrees.
const double kPi = 3.141592654;
const uint8_t kOpaque = 255;

bool IsPrinter(const QPainter& painter)
{
    return painter.device() && painter.device()->devType() == QInternal::Printer;
}

// Puts the painter's world transform back when the drawing ends, however it ends.
class WorldTransformKeeper
{
public:
    explicit WorldTransformKeeper(QPainter& painter) : m_Painter(painter), m_Transform(painter.worldTransform()) {}
    // False replaces the current transform; true would multiply the saved one onto it.
    ~WorldTransformKeeper() { m_Painter.setWorldTransform(m_Transform, false); }
    WorldTransformKeeper(const WorldTransformKeeper&) = delete;
    WorldTransformKeeper& operator=(const WorldTransformKeeper&) = delete;

private:
    QPainter& m_Painter;
    QTransform m_Transform;
};

// The picture's source part mapped onto the destination, clipped to the destination
// within whatever clip the caller has set; the painter is as before afterwards.
void ReplayPicture(QPainter& painter, const QPicture& picture, const QRectF& source, const QRectF& destination,
                   uint8_t opacity)
{
    double width = source.width();
    double height = source.height();
    const QPaintDevice* device = painter.device();
    const int pictureDpiX = picture.logicalDpiX();
    const int pictureDpiY = picture.logicalDpiY();
    // Brings the source size from the picture's resolution to the device's: a width of 100 at 96
    // dpi becomes 625 at 600 dpi. A resolution of 0 skips this, as it would be a divisor.
    if (pictureDpiX != 0 && pictureDpiY != 0 &&
        (pictureDpiX != device->logicalDpiX() || pictureDpiY != device->logicalDpiY()))
    {
        width = width * device->logicalDpiX() / pictureDpiX;
        height = height * device->logicalDpiY() / pictureDpiY;
    }
    painter.save();
    // Set before the picture's own transform, so it is the destination on the device;
    // intersected, so the caller's clip still holds.
    painter.setClipRect(destination, Qt::IntersectClip);
    QTransform sourceToDestination;
    // The mapping is combined with the current transform, so the rotation set by
    // DrawBitmapOnPainter still applies. If no mapping exists, the transform stays as it is.
    if (QTransform::quadToQuad(Corners(QRectF(source.x(), source.y(), width, height)), Corners(destination),
                               sourceToDestination))
        painter.setTransform(sourceToDestination, true);
    if (opacity != kOpaque)
        painter.setOpacity(opacity / 255.0);
    const QRect bounds = picture.boundingRect();
    // Moves the picture's top left corner to the origin: bounds that start at (5, 3) are drawn at
    // (-5, -3).
    painter.drawPicture(-bounds.left(), -bounds.top(), picture);
    painter.restore();
}

// The image of a picture already turned and sized for the device, centred on the
// destination's centre and drawn unscaled.
void DrawTurnedImage(QPainter& painter, const QImage& image, int left, int top, int right, int bottom, double degrees)
{
    const int width = right - left;
    const int height = bottom - top;
    const QSize canvas = RotatedCanvasSize(width, height, degrees);
    // Mapped to device coordinates while the painter's transform is still in place; the reset
    // below then makes one image pixel one device pixel. For a destination 100 wide at left 10 and
    // a canvas 120 wide, the corner's x is 10 + 50 - 60 = 0 before mapping.
    const QPointF corner = painter.transform().map(
        QPointF(left + 0.5 * width - canvas.width() / 2.0, top + 0.5 * height - canvas.height() / 2.0));
    painter.setTransform(QTransform());
    painter.drawImage(corner, image);
}

} // namespace

bool DrawBitmapOnPainter(QPainter* painter, const GuiBitmap& bitmap, int left, int top, int right, int bottom,
                         double angle, int sourceLeft, int sourceTop, int sourceRight, int sourceBottom,
                         const BitmapEffectList* effects, uint8_t opacity, IBitmapEffectCacheOwner* cacheOwner)
{
    GuiBitmapImp* imp = bitmap.GetImp();
    if (!painter || !painter->isActive() || !imp)
        return false;
    // Empty and inverted rectangles end here, so the sizes worked out below are positive.
    if (right <= left || bottom <= top || sourceRight <= sourceLeft || sourceBottom <= sourceTop)
        return false;
    WorldTransformKeeper keeper(*painter);
    const bool isPicture = bitmap.IsPicture();
    // QPainter turns clockwise for positive degrees, so the sign changes: a quarter turn
    // anticlockwise arrives as half of pi and becomes -90.
    double degrees = angle * -180.0 / kPi;
    // A mirrored picture turns the other way.
    if (effects && isPicture && AnyEffectFlipsHorizontally(*effects))
        degrees = -degrees;
    // With both flips the two sign changes cancel, since a half turn does not mirror the picture.
    if (effects && isPicture && AnyEffectFlipsVertically(*effects))
        degrees = -degrees;

    // A null cache switches off both the lookup and the store further down.
    BitmapEffectCache* cache = cacheOwner && !IsPrinter(*painter) ? &imp->GetEffectCache() : nullptr;
    // Keeps the list made below alive until the function returns, because effects points into it
    // as far as the Store call.
    std::optional<BitmapEffectListRef> forceRaster;
    if (cache && isPicture && !effects)
    {
        forceRaster.emplace(new BitmapEffectList());
        // The effect starts with a count of 0, so the list's reference is the one that keeps it
        // and later frees it.
        forceRaster->Get()->AddEffect(new ForceRasterEffect());
        effects = forceRaster->Get();
    }

    GuiRect source(sourceLeft, sourceTop, sourceRight, sourceBottom);
    const QImage* image = nullptr;
    const QPicture* picture = nullptr;
    std::unique_ptr<GuiBitmap> result;
    GuiRect keySource;
    GuiRect deviceDestination;
    // An ordinary bitmap is turned by the painter after its effects, so they and the cache are
    // given 0 whatever the angle.
    const double effectDegrees = isPicture ? degrees : 0.0;
    if (effects)
    {
        // Must be taken before the painter is turned below, or the rectangle would be the bounds
        // of the turned destination.
        deviceDestination = FromQRect(painter->combinedTransform().mapRect(ToQRect(GuiRect(left, top, right, bottom))));
        if (cache)
            image = cache->Lookup(cacheOwner, effects, source, deviceDestination, effectDegrees);
        if (!image)
        {
            // Keeps the rectangle as it stood before ApplyBitmapEffects; Store takes it along with
            // source as it stands afterwards, which is also the one drawn from.
            keySource = source;
            // result owns the new bitmap and image merely points into it, so result has to outlive
            // the drawing.
            result.reset(ApplyBitmapEffects(*effects, bitmap, source, deviceDestination, effectDegrees));
            image = result->GetQImage();
        }
    }
    else if (isPicture)
        picture = bitmap.GetPicture();
    else
        image = bitmap.GetQImage();
    if (image && image->isNull())
        image = nullptr;

    // A picture through effects comes already turned.
    const bool turned = effects && isPicture;
    if (!turned)
    {
        const int centreX = (left + right) / 2;
        const int centreY = (top + bottom) / 2;
        // The calls act on the coordinates in reverse order: the centre goes to the origin, the
        // turn is made there, and the centre goes back.
        painter->translate(centreX, centreY);
        painter->rotate(degrees);
        painter->translate(-centreX, -centreY);
    }

    bool drawn = false;
    if (image || picture)
    {
        const QRectF destinationRect(left, top, right - left, bottom - top);
        const QRectF sourceRect(source.m_Left, source.m_Top, source.m_Right - source.m_Left,
                                source.m_Bottom - source.m_Top);
        if (picture)
            ReplayPicture(*painter, *picture, sourceRect, destinationRect, opacity);
        else
        {
            const qreal previousOpacity = painter->opacity();
            if (opacity != kOpaque)
                painter->setOpacity(opacity / 255.0);
            if (turned)
                DrawTurnedImage(*painter, *image, left, top, right, bottom, degrees);
            else
                painter->drawImage(destinationRect, *image, sourceRect);
            // The keeper restores the transform alone, so the opacity is put back here.
            painter->setOpacity(previousOpacity);
        }
        drawn = true;
    }

    // result is set just after a cache miss, so a cached image is not stored again. This follows
    // the drawing because TakeQImage takes the image out of the bitmap that image points into.
    if (cache && result && image)
    {
        std::unique_ptr<QImage> made = result->GetImp()->TakeQImage();
        cache->Store(cacheOwner, effects, made, keySource, source, effectDegrees, deviceDestination);
    }
    return drawn;
}

bool DrawVectorGraphicOnPainter(QPainter* painter, const GuiVectorGraphic& graphic, const GuiRect& rect)
{
    QSvgRenderer* renderer = graphic.GetRenderer();
    if (!painter || !painter->isActive() || !renderer || !renderer->isValid())
        return false;
    // Right and bottom count as exclusive: left 10 and right 30 give a width of 20.
    renderer->render(painter, QRectF(rect.m_Left, rect.m_Top, rect.m_Right - rect.m_Left, rect.m_Bottom - rect.m_Top));
    return true;
}
