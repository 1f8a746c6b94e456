// QtScaler: the coordinate state of one QtSurface and the world transform made from it.
// A logical point (x, y) lands on the device at (x / scaleX + dx, y / scaleY + dy), with
// (dx, dy) = (-originX / scaleX, -originY / scaleY), rounded down to whole device pixels
// unless the origin is exact, plus half a pixel when the half-pixel offset is on.
// Mirroring is not part of the transform: while a flip height H (device pixels) is set,
// the surface replaces every y it receives by H * scaleY - y before drawing.
#pragma once

#include <QTransform>
#include <cstdint>

class QtScaler
{
public:
    // Scale 1, origin (0, 0), no mirroring: the identity.
    QtScaler();

    // Each setter rebuilds the transform; giving it to a painter is the caller's part.
    // The factors are logical units per device pixel; the caller keeps 0 out.
    void SetScale(double scaleX, double scaleY);
    // y is stored negated while a flip height is set.
    void SetOrigin(int32_t x, int32_t y);
    // Above 0 turns mirroring on; 0 or less turns it off.
    void SetFlipHeight(int32_t height);
    void ClearFlip() { SetFlipHeight(0); }
    void SetExactOrigin(bool exact);
    void SetHalfPixel(bool on);

    double GetScaleX() const { return m_ScaleX; }
    double GetScaleY() const { return m_ScaleY; }
    int32_t GetOriginX() const { return m_OriginX; }
    // As stored: negated when the origin was set while mirroring.
    int32_t GetOriginY() const { return m_OriginY; }
    int32_t GetFlipHeight() const { return m_FlipHeight; }
    bool IsMirroring() const { return m_FlipHeight > 0; }
    const QTransform& GetTransform() const { return m_Transform; }

    // H * scaleY - y while mirroring (truncated toward zero for ints), else y.
    int32_t MirrorY(int32_t y) const;
    double MirrorY(double y) const;

    // Truncated toward zero, kept within the int range (NaN gives the lowest int).
    static int32_t TruncateToInt(double value);

private:
    void Rebuild();

    int32_t m_FlipHeight;
    double m_ScaleX;
    double m_ScaleY;
    int32_t m_OriginX;
    int32_t m_OriginY;
    QTransform m_Transform;
    bool m_ExactOrigin;
    bool m_HalfPixel;
};
