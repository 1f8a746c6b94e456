// QtSurface: the GuiSurface that draws with a QPainter: on a widget during a paint
// event, on the picture of a memory surface, or on a painter that a caller holds. Every
// operation maps logical coordinates to device pixels through the surface's QtScaler
// (scale, origin, optional mirroring), selects the pen, brush and font it needs and
// draws through Qt.
//
// A surface without painter (made so, or whose painter could not begin on its device)
// draws nothing and ignores state calls; its getters, the plain stores of GuiSurface
// and the building of the current path still work.
//
// Qt rectangles taken by the Qt access below keep Qt's inclusive corners; the
// GuiSurface interface never does. GUI thread only.
#pragma once

#include "Gui/Drawing/GuiSurface.h"
#include "Gui/Drawing/PaintDeviceHandle.h"
#include "Gui/Drawing/QtScaler.h"

class QPaintDevice;
class QPainter;
class QPainterPath;
class QPixmap;
class QRect;

class QtSurface : public GuiSurface
{
public:
    // Begins its own painter on the device (antialiasing of shapes and text on). A null
    // device, or one that cannot be painted on now, gives a surface without painter.
    explicit QtSurface(QPaintDevice* device);
    // With noPainter true no painter is made.
    QtSurface(QPaintDevice* device, bool noPainter);
    // Draws with the caller's painter (which must be active) and its device, saves the
    // painter's state and switches the same antialiasing on; restores it when destroyed.
    explicit QtSurface(QPainter* painter);
    // Ends its own painting (the device then holds the picture), or restores the
    // caller's painter.
    ~QtSurface() override;

    // New surfaces, owned by the caller.
    static QtSurface* Create(const PaintDeviceHandle& device);
    static QtSurface* CreateWithoutPainter(QPaintDevice* device);
    static QtSurface* CreateOnPainter(QPainter* painter);

    // Qt access for the drawing layer.
    QPaintDevice* GetDevice() const { return m_Device; }
    // Null without painter (GetQPainter below also takes a null surface).
    QPainter* GetPainter() const { return m_Painter; }
    // False on printers and SVG generators, which take single characters as text.
    bool HasFastText() const { return m_FastText; }
    void SavePainterState();
    void RestorePainterState();
    // The whole pixmap, or its source part, scaled into the target; both rectangles
    // inclusive. Nothing without painter.
    void DrawPixmap(const QRect& target, const QPixmap& pixmap, const QRect* source = nullptr);

    // GuiSurface.
    void DrawText(int x, int y, const Kel::String& text) override;
    void Reserved13() override {}
    void Reserved14() override {}
    void Reserved15() override {}
    void Reserved16() override {}
    void SetUpdateRect(const GuiRect& deviceRect) override;
    GuiRect GetUpdateRect() const override;
    void SetHalfPixelOffset(bool on) override;
    void SetScale(float scaleX, float scaleY) override;
    // 90 by 90.
    void GetResolution(int32_t& horizontal, int32_t& vertical) const override;
    void SetOrigin(int x, int y) override;
    void SetFlipHeight(int height) override;
    void ClearFlip() override;
    void Reserved31() override {}
    // The destination is not mirrored. Copying a surface onto itself goes through a copy.
    void CopyFromSurface(const GuiRect& destination, GuiSurface* source, const GuiPoint& sourcePosition) override;
    // The bitmap and vector-graphic operations (QtSurfaceBitmaps.cpp). Bitmap
    // destinations are mirrored, vector-graphic ones are not. A tiling clips to its
    // destination and puts the surface's clip back afterwards.
    void DrawTiledBitmap(const GuiBitmap& bitmap, const GuiRect& destination, const GuiPoint& phase) override;
    void DrawBitmapPart(const GuiBitmap& bitmap, int left, int top, int right, int bottom, double angle, int sourceLeft,
                        int sourceTop, int sourceRight, int sourceBottom, const BitmapEffectList* effects,
                        uint8_t opacity, IBitmapEffectCacheOwner* cacheOwner) override;
    void DrawBitmap(const GuiBitmap& bitmap, int x, int y, double angle, const BitmapEffectList* effects,
                    uint8_t opacity, IBitmapEffectCacheOwner* cacheOwner) override;
    void DrawVectorGraphic(const GuiVectorGraphic& graphic, int x, int y) override;
    void DrawVectorGraphicInRect(const GuiVectorGraphic& graphic, const GuiRect& rect) override;
    // The clip rectangle counts from the device's top-left corner in logical units: a
    // later SetOrigin does not move it.
    void SetClipRegion(const GuiClipRegion& region, GuiClipRegion* previous) override;
    GuiClipRegion GetClipRegion() const override;
    // Nothing when the font's own glyphs lack the character (no fallback font is tried).
    void DrawChar(int x, int y, int character, const GuiFont& font, GuiColor color, int scaleX, int scaleY) override;
    void DrawTextWithFont(int x, int y, const Kel::String& text, const GuiFont& font, GuiColor color) override;
    void DrawHorizontalText(int x, int y, const Kel::String& text, const GuiFont& font, GuiColor color) override;
    int Reserved45() override { return 0; }
    int Reserved46() override { return 1; }
    // A one-device-pixel pen outlines exactly the pixels of the half-open rectangle.
    void DrawRectangle(int left, int top, int right, int bottom, const GuiPen& pen) override;
    void DrawLeftBracket(int left, int top, int right, int bottom, const GuiPen& pen) override;
    void DrawRightBracket(int left, int top, int right, int bottom, const GuiPen& pen) override;
    void FillRect(const GuiRect& rect, GuiColor color, bool flag) override;
    void FillRectF(const GuiRectF& rect, GuiColor color, bool flag) override;
    void FillRoundedShape(const GuiRect& rect, GuiColor fill, int radius, int shapeKind, const GuiShadowDesc* shadow,
                          const GuiOutlineDesc* outline) override;
    // A circle of radius r is the ellipse in the 2r by 2r square from (x - r, y - r).
    void FillCircle(int x, int y, int radius, GuiColor color) override;
    void FillCircleF(double x, double y, int radius, GuiColor color) override;
    void DrawCircle(int x, int y, int radius, const GuiPen& pen) override;
    // gap above 0 makes a pattern: dashes of dash units, or with dash 0 round dots.
    void DrawLine(const GuiPen& pen, int x1, int y1, int x2, int y2, GuiColor color, int gap, int dash) override;
    void BeginPath() override;
    void MoveTo(int x, int y) override;
    void MoveToF(double x, double y) override;
    void LineTo(int x, int y) override;
    void LineToF(double x, double y) override;
    void Reserved62() override {}
    void EndPath() override {}
    // The three path operations do not test for an empty pen or brush.
    void StrokePath(const GuiPen& pen) override;
    void FillAndStrokePath(const GuiPen& pen, const GuiBrush& brush) override;
    void FillPath(const GuiBrush& brush) override;
    void DrawPolygon(const GuiPointArray& points, const GuiPen& pen, const GuiBrush& brush) override;
    // Runs of three points (control, control, end); a count that is no multiple of 3
    // adds nothing.
    void AddBeziers(const GuiPointArray& points) override;
    void AddBeziersF(const GuiPointFArray& points) override;
    // A start point and runs of three: counts 1, 4, 7...
    void StrokeBeziers(const GuiPointArray& points, const GuiPen& pen) override;
    void StrokeBeziersF(const GuiPointFArray& points, const GuiPen& pen) override;
    void FillBeziers(const GuiPointArray& points, const GuiBrush& brush) override;
    void SetOption(uint64_t kind, void* value) override;

private:
    QtScaler& Scaler() const { return *m_Scaler.Get(); }
    void Begin(QPaintDevice* device);
    void ApplyTransform();
    // The Qt rectangle of a half-open rectangle with top and bottom mirrored and ordered.
    QRect MirroredQRect(int left, int top, int right, int bottom) const;
    // Selects the pen's QPen, or a copy changed for snapping, the colour override and a
    // dash (dash above 0) or dot (dash 0) pattern when gap is above 0.
    void SelectPen(const GuiPen& pen, bool forbidSnapping, GuiColor override, int dash, int gap);
    void SelectPen(const GuiPen& pen, bool forbidSnapping);
    bool SnapsPen(const GuiPen& pen) const;
    void DrawTextAt(int x, int y, const Kel::String& text, int degrees);
    bool SelectTextFont(const GuiFont& font, GuiColor color);
    void FillCircleAt(int x, int mirroredY, int radius, GuiColor color);
    void DrawBracket(int left, int top, int right, int bottom, const GuiPen& pen, bool openRight);
    template <typename Point>
    void AppendBeziers(const Point* points, uint64_t count);
    template <typename Array>
    void StrokeBezierArray(const Array& points, const GuiPen& pen);

    QPaintDevice* m_Device;
    QPainter* m_Painter;
    TOwnedPtr<QtScaler> m_Scaler;
    TOwnedPtr<QPainterPath> m_Path;
    TOwnedPtr<GuiClipRegion> m_Clip;
    GuiRect m_UpdateRect;
    bool m_OwnsPainter;
    bool m_FastText;
    bool m_SnapPens;
};

// The painter of a QtSurface; null for a null surface, any other surface or one
// without painter.
QPainter* GetQPainter(GuiSurface* surface);
