/*
 * Supplies the geometry for turning pictures: the canvas size a rotated rectangle needs, and a
 * rectangle's corners as a polygon.
 */
#include "Gui/Drawing/PictureRendering.h"

#include <cmath>
#include <cstdlib>

namespace {

// The single-precision value of pi: the canvases of turned pictures are sized with it.
const double kPi = 3.1415927410125732;

int TruncatedMagnitude(double value)
{
    return std::abs(static_cast<int>(value));
}

} // namespace

QSize RotatedCanvasSize(int width, int height, double degrees)
{
    // A zero height must leave here, before w / h divides by it.
    if (degrees == 0.0 || height == 0)
        return QSize(width, height);
    const double w = width;
    const double h = height;
    const double cornerAngle = std::atan(w / h);
    const double turn = degrees * kPi / 180.0 + kPi / 2.0;
    // Angles of two adjacent corners after the turn; the other two lie opposite and have the same
    // magnitudes. For 100 x 50 at 45 degrees the radius is about 55.9, the larger extents are
    // about 53.03 both ways, and the canvas is 106 x 106.
    const double a = cornerAngle + turn;
    const double b = (kPi - cornerAngle) + turn;
    const double radius = std::sqrt(w * w / 4.0 + h * h / 4.0);
    const int halfWidth = std::max(TruncatedMagnitude(radius * std::cos(a)), TruncatedMagnitude(radius * std::cos(b)));
    const int halfHeight = std::max(TruncatedMagnitude(radius * std::sin(a)), TruncatedMagnitude(radius * std::sin(b)));
    return QSize(2 * halfWidth, 2 * halfHeight);
}

QPolygonF Corners(const QRectF& rect)
{
    return QPolygonF() << rect.topLeft() << rect.topRight() << rect.bottomRight() << rect.bottomLeft();
}
