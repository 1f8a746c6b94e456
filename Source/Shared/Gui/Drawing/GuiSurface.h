// GuiSurface: the toolkit-neutral canvas that windows paint through and memory surfaces
// draw into. Callers speak in logical units; a surface maps a logical point (x, y) to the
// device at x / scaleX + dx, y' / scaleY + dy, where (dx, dy) comes from the origin and
// y' is y, or H * scaleY - y while a flip height H (device pixels) is set. The scale
// factors are logical units per device pixel; the default state (scale 1, origin (0, 0),
// no mirroring) makes logical units device pixels. Rectangles are half-open (GuiRect).
//
// State calls affect every later drawing call. Drawing calls leave the pen, brush and
// font they set selected and restore everything else they change. A transparent colour
// draws nothing; an empty pen or brush makes most shape operations draw nothing.
//
// The virtual operations keep their slot order; the reserved ones have no caller and
// keep the defaults given. A surface is owned by whoever made it through its factory.
#pragma once

#include "Gui/Drawing/GuiBrush.h"
#include "Gui/Drawing/GuiClipRegion.h"
#include "Gui/Drawing/GuiColor.h"
#include "Gui/Drawing/GuiPen.h"
#include "Gui/Drawing/GuiPointArray.h"
#include "Gui/Drawing/GuiRect.h"
#include "Utils/KelString.h"
#include "Utils/NonCopyable.h"
#include "Utils/TOwnedPtr.h"

#include <cstdint>

class BitmapEffectList;
class GuiBitmap;
class GuiFont;
class GuiOutlineDesc;
class GuiShadowDesc;
class GuiVectorGraphic;
class IBitmapEffectCacheOwner;
class PaintDeviceHandle;

// The kinds of GuiSurface::SetOption; a null value pointer is ignored.
enum SurfaceOption : uint64_t
{
    // int: 0 antialiasing of shapes and text off; 1 on, and thin pen widths snapped to
    // whole device pixels (except when printing); any other value on.
    SURFACE_OPTION_QUALITY = 0,
    // bool, written: set to true when the surface draws on a printer.
    SURFACE_OPTION_IS_PRINTING = 1,
    // bool: true keeps the origin offset from being rounded down to whole device pixels.
    SURFACE_OPTION_EXACT_ORIGIN = 2,
};

// The left and right sides of GuiSurface::FillRoundedShape (top and bottom are always
// straight). With radius 0 every kind but SHAPE_TORN_BOTH is a plain rectangle; unknown
// kinds are SHAPE_ROUNDED.
enum RoundedShapeKind
{
    SHAPE_ROUNDED = 0,
    SHAPE_ROUNDED_LEFT = 1,
    SHAPE_ROUNDED_RIGHT = 2,
    SHAPE_ROUNDED_LEFT_TORN_RIGHT = 3,
    SHAPE_TORN_LEFT_ROUNDED_RIGHT = 4,
    SHAPE_TORN_BOTH = 5,
};

class GuiSurface : public NonCopyable
{
public:
    GuiSurface();
    // Sets or clears bit 0 of the flags.
    explicit GuiSurface(bool flag);
    virtual ~GuiSurface();

    virtual void Reserved2() {}
    virtual int Reserved3() { return 0; }
    virtual int Reserved4() { return 0; }
    virtual void Reserved5() {}
    virtual void Reserved6() {}
    virtual int Reserved7() { return 0; }
    // With the current font and pen, baseline at (x, y).
    virtual void DrawText(int x, int y, const Kel::String& text);
    virtual void Reserved9() {}
    // Device pixels to logical units: each coordinate times its scale, in single precision.
    virtual void ScalePoint(double& x, double& y);
    virtual int Reserved11() { return 0; }
    virtual void Reserved12() {}
    virtual void Reserved13() {}
    virtual void Reserved14() {}
    virtual void Reserved15() {}
    virtual void Reserved16() {}
    // Stored only; no drawing operation reads it.
    virtual void SetAlpha(uint8_t alpha);
    // The area the current paint has to cover, in device pixels.
    virtual void SetUpdateRect(const GuiRect& deviceRect);
    // That area in logical units; (0, 0, 0, 0) here.
    virtual GuiRect GetUpdateRect() const;
    virtual int Reserved20() { return 0; }
    virtual void SetPaintDevice(const PaintDeviceHandle& device);
    virtual PaintDeviceHandle GetPaintDevice() const;
    // Shifts device coordinates by half a pixel.
    virtual void SetHalfPixelOffset(bool on);
    // A factor of exactly 0 is stored as 1.
    virtual void SetScale(float scaleX, float scaleY);
    virtual float GetScaleX() const;
    virtual float GetScaleY() const;
    // Dots per inch.
    virtual void GetResolution(int32_t& horizontal, int32_t& vertical) const = 0;
    // The logical point drawn at the device's top-left corner.
    virtual void SetOrigin(int x, int y) = 0;
    // Above 0 mirrors y inside a band that many device pixels high.
    virtual void SetFlipHeight(int height);
    virtual void ClearFlip();
    virtual void Reserved31() = 0;
    virtual void Reserved32() {}
    virtual void Reserved33() {}
    // Copies another surface's pixels.
    virtual void CopyFromSurface(const GuiRect& destination, GuiSurface* source, const GuiPoint& sourcePosition);
    // Fills the rectangle with repeated copies of the bitmap, starting at phase; the base
    // draws nothing.
    virtual void DrawTiledBitmap(const GuiBitmap& bitmap, const GuiRect& destination, const GuiPoint& phase);
    // The source part of the bitmap (its pixels) into the destination, turned by angle
    // radians (anticlockwise on the screen) about the destination's centre, through the
    // effects (may be null) at opacity / 255 (255 keeps the surface's own); a cache owner
    // (may be null) keeps the effects' results for the next drawing.
    virtual void DrawBitmapPart(const GuiBitmap& bitmap, int left, int top, int right, int bottom, double angle,
                                int sourceLeft, int sourceTop, int sourceRight, int sourceBottom,
                                const BitmapEffectList* effects, uint8_t opacity,
                                IBitmapEffectCacheOwner* cacheOwner) = 0;
    // The whole bitmap with its top-left corner at (x, y).
    virtual void DrawBitmap(const GuiBitmap& bitmap, int x, int y, double angle, const BitmapEffectList* effects,
                            uint8_t opacity, IBitmapEffectCacheOwner* cacheOwner) = 0;
    // At the graphic's default size.
    virtual void DrawVectorGraphic(const GuiVectorGraphic& graphic, int x, int y) = 0;
    // Scaled into the rectangle.
    virtual void DrawVectorGraphicInRect(const GuiVectorGraphic& graphic, const GuiRect& rect) = 0;
    // An empty region removes clipping; the clip before the call goes into previous
    // when it is not null.
    virtual void SetClipRegion(const GuiClipRegion& region, GuiClipRegion* previous) = 0;
    virtual GuiClipRegion GetClipRegion() const = 0;
    // One UTF-16 unit; scales in 1/8192 (8192 = 1.0).
    virtual void DrawChar(int x, int y, int character, const GuiFont& font, GuiColor color, int scaleX, int scaleY) = 0;
    // Rotated by the font's angle.
    virtual void DrawTextWithFont(int x, int y, const Kel::String& text, const GuiFont& font, GuiColor color) = 0;
    virtual void DrawHorizontalText(int x, int y, const Kel::String& text, const GuiFont& font, GuiColor color) = 0;
    virtual int Reserved45() { return 0; }
    virtual int Reserved46() { return 1; }
    // Outline of the rectangle.
    virtual void DrawRectangle(int left, int top, int right, int bottom, const GuiPen& pen) = 0;
    // Top, left and bottom sides.
    virtual void DrawLeftBracket(int left, int top, int right, int bottom, const GuiPen& pen) = 0;
    // Top, right and bottom sides.
    virtual void DrawRightBracket(int left, int top, int right, int bottom, const GuiPen& pen) = 0;
    // The bool is not used by the Qt surface.
    virtual void FillRect(const GuiRect& rect, GuiColor color, bool flag) = 0;
    virtual void FillRectF(const GuiRectF& rect, GuiColor color, bool flag) = 0;
    // shapeKind: a RoundedShapeKind. Shadow and outline may be null.
    virtual void FillRoundedShape(const GuiRect& rect, GuiColor fill, int radius, int shapeKind,
                                  const GuiShadowDesc* shadow, const GuiOutlineDesc* outline) = 0;
    virtual void FillCircle(int x, int y, int radius, GuiColor color) = 0;
    virtual void FillCircleF(double x, double y, int radius, GuiColor color) = 0;
    // Outline.
    virtual void DrawCircle(int x, int y, int radius, const GuiPen& pen) = 0;
    // The colour overrides the pen's unless transparent; gap and dash in logical units.
    virtual void DrawLine(const GuiPen& pen, int x1, int y1, int x2, int y2, GuiColor color, int gap, int dash) = 0;
    // Starts a new, empty current path; it stays until the next BeginPath.
    virtual void BeginPath() = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void MoveToF(double x, double y) = 0;
    virtual void LineTo(int x, int y) = 0;
    virtual void LineToF(double x, double y) = 0;
    virtual void Reserved62() = 0;
    virtual void EndPath() = 0;
    virtual void StrokePath(const GuiPen& pen) = 0;
    virtual void FillAndStrokePath(const GuiPen& pen, const GuiBrush& brush) = 0;
    virtual void FillPath(const GuiBrush& brush) = 0;
    // Closed, filled and outlined.
    virtual void DrawPolygon(const GuiPointArray& points, const GuiPen& pen, const GuiBrush& brush) = 0;
    // Cubic curves appended to the current path.
    virtual void AddBeziers(const GuiPointArray& points) = 0;
    virtual void AddBeziersF(const GuiPointFArray& points) = 0;
    virtual void StrokeBeziers(const GuiPointArray& points, const GuiPen& pen) = 0;
    virtual void StrokeBeziersF(const GuiPointFArray& points, const GuiPen& pen) = 0;
    virtual void FillBeziers(const GuiPointArray& points, const GuiBrush& brush) = 0;
    // For the surface's users; the drawing operations do not read the flags.
    virtual void SetFlags(uint64_t flags);
    virtual uint64_t GetFlags() const;
    // kind: a SurfaceOption; value points to the option's value, null is ignored.
    virtual void SetOption(uint64_t kind, void* value);

    void AddFlags(uint64_t flags);
    void RemoveFlags(uint64_t flags);
    // Origin (0, 0), scale (1, 1), no mirroring, through the virtual operations.
    void ResetTransform();
    // The shared pen cache's default pen, which draws nothing.
    static GuiPen GetDefaultPen();

protected:
    uint64_t m_Flags;
    TOwnedPtr<PaintDeviceHandle> m_PaintDevice;
    float m_ScaleX;
    float m_ScaleY;
    uint8_t m_Alpha;
};
