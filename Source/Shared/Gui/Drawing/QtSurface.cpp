// QtSurface: construction, the coordinate state, the update rectangle, clipping,
// options and copying between surfaces. Shapes, text and paths have files of their own.
#include "Gui/Drawing/QtSurface.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <memory>
#include <utility>

namespace {

const int32_t kResolutionDpi = 90;
const QPainter::RenderHints kQualityHints = QPainter::Antialiasing | QPainter::TextAntialiasing;

bool IsPicture(const QPaintDevice* device)
{
    // A QBitmap counts as well, being a QPixmap. CopyFromSurface relies on this test for its
    // static casts.
    return device->devType() == QInternal::Pixmap || device->devType() == QInternal::Image;
}

bool IsPrinter(const QPaintDevice* device)
{
    return device && device->devType() == QInternal::Printer;
}

// Printers and SVG generators draw text as text: the glyph-by-glyph path is for screens
// and pictures. Widgets are never asked for their engine (Qt warns outside painting).
bool DrawsTextAsText(QPaintDevice* device)
{
    // The order matters: printers and widgets are settled by device type, before the engine is
    // asked for.
    if (!device)
        return false;
    if (IsPrinter(device))
        return true;
    if (device->devType() == QInternal::Widget)
        return false;
    const QPaintEngine* engine = device->paintEngine();
    return engine && engine->type() == QPaintEngine::SVG;
}

} // namespace

QtSurface::QtSurface(QPaintDevice* device) : QtSurface(device, false)
{
}

// With noPainter the device is kept and the text mode chosen, but m_Painter stays null, so the
// coordinate setters return without effect.
QtSurface::QtSurface(QPaintDevice* device, bool noPainter) :
    m_Device(device),
    m_Painter(nullptr),
    m_Scaler(new QtScaler()),
    m_OwnsPainter(false),
    m_FastText(!DrawsTextAsText(device)),
    m_SnapPens(false)
{
    if (!noPainter)
        Begin(device);
}

// Borrows the caller's painter: its state is saved here and restored by the destructor, so the
// painter must outlive this surface. A null or inactive painter is not taken, and nothing is saved
// or restored.
QtSurface::QtSurface(QPainter* painter) :
    m_Device(painter ? painter->device() : nullptr),
    m_Painter(nullptr),
    m_Scaler(new QtScaler()),
    m_OwnsPainter(false),
    m_FastText(!DrawsTextAsText(m_Device)),
    m_SnapPens(false)
{
    if (!painter || !painter->isActive())
        return;
    m_Painter = painter;
    m_Painter->save();
    m_Painter->setRenderHints(kQualityHints, true);
}

QtSurface::~QtSurface()
{
    // Deleting an owned painter ends painting on the device, so the device must still exist here.
    if (m_OwnsPainter)
        delete m_Painter;
    else if (m_Painter)
        m_Painter->restore();
}

void QtSurface::Begin(QPaintDevice* device)
{
    // A painter that cannot begin would warn on every call: such a surface has none.
    if (!device || device->paintingActive())
        return;
    // A null pixmap or image has no paint engine, and begin would fail on it.
    if (IsPicture(device) && !device->paintEngine())
        return;
    // The unique_ptr deletes the painter if begin fails. Ownership passes to the surface only
    // after success, so m_OwnsPainter is set just when there is a painter to delete.
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(device))
        return;
    painter->setRenderHints(kQualityHints, true);
    m_Painter = painter.release();
    m_OwnsPainter = true;
}

// This and the two factories below return a heap object even when no painter could be had;
// GetPainter then gives null.
QtSurface* QtSurface::Create(const PaintDeviceHandle& device)
{
    return new QtSurface(device.GetDevice());
}

QtSurface* QtSurface::CreateWithoutPainter(QPaintDevice* device)
{
    return new QtSurface(device, true);
}

QtSurface* QtSurface::CreateOnPainter(QPainter* painter)
{
    return new QtSurface(painter);
}

// Covers the QPainter's own state only, not the scaler or m_Clip. Each call needs a matching
// RestorePainterState.
void QtSurface::SavePainterState()
{
    if (m_Painter)
        m_Painter->save();
}

void QtSurface::RestorePainterState()
{
    if (m_Painter)
        m_Painter->restore();
}

void QtSurface::DrawPixmap(const QRect& target, const QPixmap& pixmap, const QRect* source)
{
    if (!m_Painter)
        return;
    // Without a source rectangle the whole pixmap is stretched or shrunk to the target.
    m_Painter->drawPixmap(QRectF(target), pixmap, source ? QRectF(*source) : QRectF(pixmap.rect()));
}

void QtSurface::ApplyTransform()
{
    // The false replaces the old transform instead of combining with it, so repeated calls do not
    // add up. Callers check m_Painter first.
    m_Painter->setWorldTransform(Scaler().GetTransform(), false);
}

void QtSurface::SetUpdateRect(const GuiRect& deviceRect)
{
    m_UpdateRect = deviceRect;
}

GuiRect QtSurface::GetUpdateRect() const
{
    // A rectangle equal to a default one stands for no update area and is returned unconverted, so
    // scale and origin cannot turn it into something else.
    if (m_UpdateRect == GuiRect())
        return m_UpdateRect;
    const float scaleX = GetScaleX();
    const float scaleY = GetScaleY();
    // Reverses the transform: a device edge at 30 with scale 2 and origin 10 becomes 30 * 2 + 10 =
    // 70.
    const auto logicalX = [&](int32_t value) {
        return QtScaler::TruncateToInt(static_cast<float>(value) * scaleX) + Scaler().GetOriginX();
    };
    const auto logicalY = [&](int32_t value) {
        return Scaler().MirrorY(QtScaler::TruncateToInt(static_cast<float>(value) * scaleY) + Scaler().GetOriginY());
    };
    GuiRect logical(logicalX(m_UpdateRect.m_Left), logicalY(m_UpdateRect.m_Top), logicalX(m_UpdateRect.m_Right),
                    logicalY(m_UpdateRect.m_Bottom));
    // Mirroring reverses the order of the edges: with flip height 100 and scale 1, 10 and 40
    // become 90 and 60, so they are swapped.
    if (logical.m_Top > logical.m_Bottom)
        std::swap(logical.m_Top, logical.m_Bottom);
    return logical;
}

void QtSurface::SetHalfPixelOffset(bool on)
{
    if (!m_Painter)
        return;
    Scaler().SetHalfPixel(on);
    ApplyTransform();
}

void QtSurface::SetScale(float scaleX, float scaleY)
{
    if (!m_Painter)
        return;
    GuiSurface::SetScale(scaleX, scaleY);
    // Reads the factors back from the base class, so the scaler and the base work with the same
    // values.
    Scaler().SetScale(GetScaleX(), GetScaleY());
    ApplyTransform();
}

void QtSurface::GetResolution(int32_t& horizontal, int32_t& vertical) const
{
    horizontal = kResolutionDpi;
    vertical = kResolutionDpi;
}

void QtSurface::SetOrigin(int x, int y)
{
    if (!m_Painter)
        return;
    Scaler().SetOrigin(x, y);
    ApplyTransform();
}

void QtSurface::SetFlipHeight(int height)
{
    if (!m_Painter)
        return;
    // An origin set earlier keeps its stored sign; only later SetOrigin calls take the new flip
    // height into account.
    Scaler().SetFlipHeight(height);
    ApplyTransform();
}

void QtSurface::ClearFlip()
{
    if (!m_Painter)
        return;
    Scaler().ClearFlip();
    ApplyTransform();
}

void QtSurface::CopyFromSurface(const GuiRect& destination, GuiSurface* source, const GuiPoint& sourcePosition)
{
    // The cast gives null both for a null source and for another kind of surface. The pixels come
    // from the source's device, so the source needs no painter of its own.
    const QtSurface* from = dynamic_cast<QtSurface*>(source);
    if (!m_Painter || !from || !from->m_Device || !IsPicture(from->m_Device))
        return;
    // Empty and reversed destinations draw nothing, which keeps the width and height below
    // positive.
    if (destination.m_Right <= destination.m_Left || destination.m_Bottom <= destination.m_Top)
        return;
    const QRect target(destination.m_Left, destination.m_Top, destination.m_Right - destination.m_Left,
                       destination.m_Bottom - destination.m_Top);
    // A picture cannot be read while Qt writes it: copying onto itself goes through a copy.
    const bool ontoItself = from->m_Device == m_Device;
    if (from->m_Device->devType() == QInternal::Pixmap)
    {
        const QPixmap& pixmap = *static_cast<const QPixmap*>(from->m_Device);
        const QRect part(sourcePosition.m_X, sourcePosition.m_Y, pixmap.width(), pixmap.height());
        m_Painter->drawPixmap(target, ontoItself ? pixmap.copy() : pixmap, part);
    }
    else
    {
        // IsPicture let only pixmaps and images through, so what is not a pixmap here is an image.
        const QImage& image = *static_cast<const QImage*>(from->m_Device);
        const QRect part(sourcePosition.m_X, sourcePosition.m_Y, image.width(), image.height());
        m_Painter->drawImage(target, ontoItself ? image.copy() : image, part);
    }
}

void QtSurface::SetClipRegion(const GuiClipRegion& wanted, GuiClipRegion* previous)
{
    // A copy first: the caller may hand in its previous-clip holder as the new region.
    const GuiClipRegion region(wanted);
    // The old clip is handed out even when there is no painter to change.
    if (previous)
        *previous = GetClipRegion();
    if (!m_Painter)
        return;
    // An empty region means no clipping, not that everything is clipped away.
    if (region.IsEmpty())
    {
        m_Painter->setClipping(false);
        m_Clip.Reset(new GuiClipRegion());
        return;
    }
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // Only the rectangle the region reports reaches Qt. Its y edges are mirrored like any other y,
    // which may put them in reverse order.
    region.GetRect(left, top, right, bottom);
    top = Scaler().MirrorY(top);
    bottom = Scaler().MirrorY(bottom);
    if (top > bottom)
        std::swap(top, bottom);
    const QRegion clip(left, top, right - left, bottom - top);
    // Set with the origin cancelled, so the clip counts from the device's corner.
    const QTransform transform = m_Painter->worldTransform();
    // With scale 2 and origin 10 the transform shifts by -5, and translating by 10 logical units
    // adds 10 / 2 = 5, leaving 0.
    m_Painter->translate(Scaler().GetOriginX(), Scaler().GetOriginY());
    m_Painter->setClipRegion(clip, Qt::ReplaceClip);
    if (!clip.isEmpty())
        m_Painter->setClipping(true);
    // Qt fixes the clip under the transform in force when it is set, so putting the old one back
    // does not move it.
    m_Painter->setWorldTransform(transform);
    // Stores the region as the caller gave it, before mirroring, so a clip handed back later is
    // mirrored once, not twice.
    m_Clip.Reset(new GuiClipRegion(region));
}

GuiClipRegion QtSurface::GetClipRegion() const
{
    return m_Clip.Get() ? *m_Clip.Get() : GuiClipRegion();
}

// The kind decides what value points to: an int for quality, a bool for the other two. For the
// printing query it is an output.
void QtSurface::SetOption(uint64_t kind, void* value)
{
    if (!value)
        return;
    switch (kind)
    {
        case SURFACE_OPTION_QUALITY:
        {
            if (!m_Painter)
                return;
            const int quality = *static_cast<const int*>(value);
            // Zero clears both hints and any other value sets them; exactly 1 also turns on pen
            // snapping, except on printers.
            m_Painter->setRenderHints(kQualityHints, quality != 0);
            if (quality == 1 && !IsPrinter(m_Device))
                m_SnapPens = true;
            return;
        }
        case SURFACE_OPTION_IS_PRINTING:
            // Only true is ever written. On other devices the caller's value stays, so it has to
            // start as false.
            if (IsPrinter(m_Device))
                *static_cast<bool*>(value) = true;
            return;
        case SURFACE_OPTION_EXACT_ORIGIN:
            // Takes effect with the next change of the transform.
            if (m_Painter)
                Scaler().SetExactOrigin(*static_cast<const bool*>(value));
            return;
        default: return;
    }
}

// Gives null for a null surface, another kind of surface or one without a painter, so callers need
// a single test. The painter is not handed over and must not be deleted.
QPainter* GetQPainter(GuiSurface* surface)
{
    const QtSurface* qtSurface = dynamic_cast<QtSurface*>(surface);
    return qtSurface ? qtSurface->GetPainter() : nullptr;
}
