/*
 * Keeps a scale, an origin, a flip height and two rounding switches, and recomputes one QTransform
 * after each change. SetOrigin looks at the flip height to choose the sign it stores, so a caller
 * that mirrors sets the flip height before the origin.
 */
#include "Gui/Drawing/QtScaler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double kHalfPixel = 0.5;

} // namespace

QtScaler::QtScaler() :
    m_FlipHeight(0),
    m_ScaleX(1.0),
    m_ScaleY(1.0),
    m_OriginX(0),
    m_OriginY(0),
    m_ExactOrigin(false),
    m_HalfPixel(false)
{
    Rebuild();
}

void QtScaler::SetScale(double scaleX, double scaleY)
{
    m_ScaleX = scaleX;
    m_ScaleY = scaleY;
    Rebuild();
}

void QtScaler::SetOrigin(int32_t x, int32_t y)
{
    m_OriginX = x;
    // Negating the lowest int would overflow; one above it is as far off any device.
    m_OriginY = m_FlipHeight != 0 ? -std::max(y, std::numeric_limits<int32_t>::min() + 1) : y;
    Rebuild();
}

void QtScaler::SetFlipHeight(int32_t height)
{
    m_FlipHeight = height;
    Rebuild();
}

void QtScaler::SetExactOrigin(bool exact)
{
    m_ExactOrigin = exact;
    Rebuild();
}

void QtScaler::SetHalfPixel(bool on)
{
    m_HalfPixel = on;
    Rebuild();
}

int32_t QtScaler::MirrorY(int32_t y) const
{
    return IsMirroring() ? TruncateToInt(MirrorY(static_cast<double>(y))) : y;
}

double QtScaler::MirrorY(double y) const
{
    // The flip height is scaled to logical units first: height 100 and scaleY 2 turn y 30 into
    // 170.
    return IsMirroring() ? static_cast<double>(m_FlipHeight) * m_ScaleY - y : y;
}

void QtScaler::Rebuild()
{
    // Scale 2 and origin 5 give -2.5, which floors to -3. The half pixel comes after the rounding,
    // giving -2.5 again; added earlier, its fraction would be lost in the floor.
    double dx = -static_cast<double>(m_OriginX) / m_ScaleX;
    double dy = -static_cast<double>(m_OriginY) / m_ScaleY;
    if (!m_ExactOrigin)
    {
        dx = std::floor(dx);
        dy = std::floor(dy);
    }
    if (m_HalfPixel)
    {
        dx += kHalfPixel;
        dy += kHalfPixel;
    }
    m_Transform = QTransform(1.0 / m_ScaleX, 0.0, 0.0, 1.0 / m_ScaleY, dx, dy);
}

int32_t QtScaler::TruncateToInt(double value)
{
    // Coordinates far outside any device stay at the int limits instead of overflowing
    // the conversion.
    if (!(value > std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}
