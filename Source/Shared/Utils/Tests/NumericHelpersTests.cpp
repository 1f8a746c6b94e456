/*
 * Checks the numeric helpers one at a time against results worked out by hand, and the random
 * generator against its statistics. The helpers keep no shared state here apart from the C
 * library's random sequence, so the tests can run in any order.
 */
#include "Utils/NumericHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

TEST(NumericHelpersTests, InterpolateClamped)
{
    EXPECT_FLOAT_EQ(150, InterpolateClamped(5, 0, 10, 100, 200));
    EXPECT_FLOAT_EQ(100, InterpolateClamped(-1, 0, 10, 100, 200));
    EXPECT_FLOAT_EQ(200, InterpolateClamped(11, 0, 10, 100, 200));
    EXPECT_FLOAT_EQ(200, InterpolateClamped(10, 0, 10, 100, 200));
}

TEST(NumericHelpersTests, SolveQuadraticAndBendCurve)
{
    float r1 = 0, r2 = 0;
    // The root with the plus sign comes first: (3 + 1) / 2 = 2, then (3 - 1) / 2 = 1.
    SolveQuadratic(r1, r2, 1, -3, 2); // (x - 1)(x - 2)
    EXPECT_FLOAT_EQ(2, r1);
    EXPECT_FLOAT_EQ(1, r2);
    // The discriminant is 0 - 4 = -4, so there is no real root and both outputs become NaN.
    SolveQuadratic(r1, r2, 1, 0, 1);
    EXPECT_TRUE(std::isnan(r1) && std::isnan(r2));

    EXPECT_EQ(0.0f, BendCurve(0.1f, 0));
    EXPECT_EQ(1.0f, BendCurve(0.1f, 1));
    EXPECT_NEAR(0.763, BendCurve(0.1f, 0.5f), 0.001);
    EXPECT_NEAR(0.518, BendCurve(0.1f, 0.25f), 0.001);
    // A negative bend bows the other way; no bend is the diagonal.
    EXPECT_LT(BendCurve(-0.1f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(0.3f, BendCurve(0, 0.3f));
}

TEST(NumericHelpersTests, GaussianRandomLooksStandardNormal)
{
    // Fixes the std::rand sequence, so runs repeat.
    std::srand(7);
    const int count = 20000;
    double sum = 0, squares = 0;
    for (int i = 0; i < count; ++i)
    {
        double v = GaussianRandom();
        ASSERT_TRUE(std::isfinite(v));
        sum += v;
        squares += v * v;
    }
    double mean = sum / count;
    // The standard error is 1 / sqrt(20000), about 0.007, so 0.05 leaves wide room.
    EXPECT_NEAR(0, mean, 0.05);
    EXPECT_NEAR(1, squares / count - mean * mean, 0.05);
}

TEST(NumericHelpersTests, DoubleAsByteSwappedWords)
{
    uint32_t high = 1, low = 1;
    SplitDoubleBigEndian(1.0, high, low);
    // 1.0 is 3FF00000 00000000 in hex; reversing the bytes of the upper word gives 0000F03F.
    EXPECT_EQ(0x0000F03Fu, high);
    EXPECT_EQ(0u, low);
    EXPECT_EQ(1.0, JoinDoubleBigEndian(high, low));
    for (double value : {-2.5, 3.141592653589793, 1e300, 0.0})
    {
        SplitDoubleBigEndian(value, high, low);
        EXPECT_EQ(value, JoinDoubleBigEndian(high, low));
    }
}
