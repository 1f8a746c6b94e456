// Small numeric helpers: clamped interpolation, the bent curve used for smooth
// ramps, quadratic roots, a normally distributed random number, and a double held
// as two byte-swapped 32-bit words. They keep no state.
#pragma once

#include <cstdint>

// y0 below x0, y1 above x1, the straight line between them otherwise.
float InterpolateClamped(float x, float x0, float x1, float y0, float y1);

// Roots of a*x^2 + b*x + c = 0; no test of the discriminant or of a = 0
// (those give NaN or infinite roots).
void SolveQuadratic(float& root1, float& root2, float a, float b, float c);

// Maps x in [0, 1] onto a parabolic arc that bulges off the diagonal by bend.
// A bend of 0 is the diagonal itself.
float BendCurve(float bend, float x);

// A standard normal random number drawn from the C library's rand().
float GaussianRandom();

// The double's IEEE 754 bits: high = upper 32 bits, low = lower 32 bits, each with
// its four bytes reversed.
void SplitDoubleBigEndian(double value, uint32_t& high, uint32_t& low);
double JoinDoubleBigEndian(uint32_t high, uint32_t low);
