/*
 * Holds the state common to drawing surfaces (scale, flags, alpha and paint device) and gives
 * default behaviour to the optional operations. Those with empty bodies do nothing until a
 * subclass overrides them. The transform is reset through the virtual setters, so a subclass's own
 * versions take part.
 */
#include "Gui/Drawing/GuiSurface.h"

#include "Gui/Drawing/GuiPenCache.h"
#include "Gui/Drawing/PaintDeviceHandle.h"

namespace {
const uint8_t kOpaque = 255;
} // namespace

GuiSurface::GuiSurface() : GuiSurface(false)
{
}

// The device handle is allocated up front because SetPaintDevice and GetPaintDevice dereference it
// without a null check.
GuiSurface::GuiSurface(bool flag) :
    m_Flags(flag ? 1 : 0),
    m_PaintDevice(new PaintDeviceHandle()),
    m_ScaleX(1.0f),
    m_ScaleY(1.0f),
    m_Alpha(kOpaque)
{
}

GuiSurface::~GuiSurface() = default;

void GuiSurface::DrawText(int, int, const Kel::String&)
{
}

void GuiSurface::ScalePoint(double& x, double& y)
{
    // The coordinate is narrowed to float before multiplying, so large values lose precision:
    // 16777217 at scale 1 comes back as 16777216.
    x = static_cast<float>(x) * m_ScaleX;
    y = static_cast<float>(y) * m_ScaleY;
}

void GuiSurface::SetAlpha(uint8_t alpha)
{
    m_Alpha = alpha;
}

void GuiSurface::SetUpdateRect(const GuiRect&)
{
}

GuiRect GuiSurface::GetUpdateRect() const
{
    return GuiRect();
}

void GuiSurface::SetPaintDevice(const PaintDeviceHandle& device)
{
    *m_PaintDevice.Get() = device;
}

PaintDeviceHandle GuiSurface::GetPaintDevice() const
{
    return *m_PaintDevice.Get();
}

void GuiSurface::SetHalfPixelOffset(bool)
{
}

void GuiSurface::SetScale(float scaleX, float scaleY)
{
    // Logical units are divided by the scale to reach device pixels, so 0 must not be stored. Each
    // axis is checked alone: (0, 2) becomes (1, 2).
    m_ScaleX = scaleX == 0.0f ? 1.0f : scaleX;
    m_ScaleY = scaleY == 0.0f ? 1.0f : scaleY;
}

float GuiSurface::GetScaleX() const
{
    return m_ScaleX;
}

float GuiSurface::GetScaleY() const
{
    return m_ScaleY;
}

void GuiSurface::SetFlipHeight(int)
{
}

void GuiSurface::ClearFlip()
{
}

void GuiSurface::CopyFromSurface(const GuiRect&, GuiSurface*, const GuiPoint&)
{
}

void GuiSurface::DrawTiledBitmap(const GuiBitmap&, const GuiRect&, const GuiPoint&)
{
}

void GuiSurface::SetFlags(uint64_t flags)
{
    m_Flags = flags;
}

uint64_t GuiSurface::GetFlags() const
{
    return m_Flags;
}

void GuiSurface::SetOption(uint64_t, void*)
{
}

void GuiSurface::AddFlags(uint64_t flags)
{
    m_Flags |= flags;
}

void GuiSurface::RemoveFlags(uint64_t flags)
{
    m_Flags &= ~flags;
}

void GuiSurface::ResetTransform()
{
    SetOrigin(0, 0);
    SetScale(1.0f, 1.0f);
    ClearFlip();
}

GuiPen GuiSurface::GetDefaultPen()
{
    return GuiPenCache::GetShared().GetDefaultPen();
}
