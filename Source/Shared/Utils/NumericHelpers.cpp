#include "Utils/NumericHelpers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The curve's constants, to four figures as the stored curves were made with.
const float kSqrt2 = 1.414f;
const float kFourSqrt2 = 5.656f;
const float kInverseSqrt2 = 0.7072136f;
// Which root lies on the arc: the arc's height may stray this far to the wrong side.
const float kArcTolerance = 0.001f;
// Results this close to 0 or 1 are snapped to the end points.
const float kSnapTolerance = 0.001f;
// rand() scaled to [0, 2).
const double kRandScale = 2.0 / 2147483648.0;

uint32_t ReverseBytes(uint32_t value)
{
    return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) | (value >> 24);
}

} // namespace

float InterpolateClamped(float x, float x0, float x1, float y0, float y1)
{
    if (x < x0)
        return y0;
    if (x > x1)
        return y1;
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

void SolveQuadratic(float& root1, float& root2, float a, float b, float c)
{
    float d = std::sqrt(b * b - 4 * a * c);
    root1 = (d - b) / (2 * a);
    root2 = (-b - d) / (2 * a);
}

float BendCurve(float bend, float x)
{
    // No bend is the diagonal; the quadratic below would divide by zero.
    if (bend == 0)
        return x;

    float r1 = 0, r2 = 0;
    SolveQuadratic(r1, r2, 4 * bend, 1 - kFourSqrt2 * bend, -kSqrt2 * x);
    float u = r1;
    float v = 4 * bend * r1 * (kSqrt2 - r1);
    bool onArc = (bend > 0 && v >= -kArcTolerance) || (bend <= 0 && v <= kArcTolerance);
    if (!onArc)
    {
        u = r2;
        v = 4 * bend * u * (kSqrt2 - u);
    }
    float y = (u + v) * kInverseSqrt2;
    if (std::fabs(y) <= kSnapTolerance)
        return 0;
    if (std::fabs(y - 1) <= kSnapTolerance)
        return 1;
    return y;
}

float GaussianRandom()
{
    double u = 0, w = 0, s = 0;
    do
    {
        u = std::rand() * kRandScale - 1;
        w = std::rand() * kRandScale - 1;
        s = u * u + w * w;
    } while (s >= 1 || s == 0);
    return static_cast<float>(u * std::sqrt(-2 * std::log(s) / s));
}

void SplitDoubleBigEndian(double value, uint32_t& high, uint32_t& low)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    high = ReverseBytes(static_cast<uint32_t>(bits >> 32));
    low = ReverseBytes(static_cast<uint32_t>(bits));
}

double JoinDoubleBigEndian(uint32_t high, uint32_t low)
{
    uint64_t bits = (uint64_t(ReverseBytes(high)) << 32) | ReverseBytes(low);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
