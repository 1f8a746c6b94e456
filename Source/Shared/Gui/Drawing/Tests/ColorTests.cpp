/*
 * Fixes the exact numbers of the two colour types: a packed 32-bit value with alpha in the top
 * byte, then red, green and blue, and a hue, saturation and brightness triple. Channels are cut to
 * a byte when packed, while scaling stops at the ends of the range. Conversions between the two
 * types truncate instead of rounding, so the expected values are often one below the rounded ones.
 * Changing the arithmetic or its precision shows up in these tables.
 */
#include "Gui/Drawing/GuiColor.h"
#include "Gui/Drawing/GuiHSBColor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(GuiColor, PacksEveryChannelToItsLowByte)
{
    struct Case
    {
        const char* name;
        // Out-of-range channels lose their high bits and are not clamped: 300 is 0x12C and becomes
        // 0x2C, 257 becomes 1, and -1 becomes 0xFF.
        GuiColor color;
        uint32_t value;
    } cases[] = {
        {"default", GuiColor(), 0u},
        {"four channels, each cut to a byte", GuiColor(0x1FF, 300, 10, 20), 0xFF2C0A14u},
        {"alpha far beyond a byte", GuiColor(0x7FFFFFFF, 1, 2, 3), 0xFF010203u},
        {"three channels are opaque", GuiColor(257, 2, 3), 0xFF010203u},
        {"negative channels keep their low byte", GuiColor(-1, -2, -3, -4), 0xFFFEFDFCu},
        {"constant", GuiColor::FromRGB(0x123456), 0xFF123456u},
        {"constant black", GuiColor::FromRGB(0), 0xFF000000u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.color.GetValue(), c.value);
    }
    const GuiColor color(0x11223344u);
    EXPECT_EQ(color.GetAlpha(), 0x11);
    EXPECT_EQ(color.GetRed(), 0x22);
    EXPECT_EQ(color.GetGreen(), 0x33);
    EXPECT_EQ(color.GetBlue(), 0x44);
    EXPECT_EQ(color.GetRGB(), 0x223344u);

    GuiColor changed(0x11223344u);
    changed.SetRed(0x1AB);
    EXPECT_EQ(changed.GetValue(), 0x11AB3344u);
    // 0x100 has a zero low byte, so the colour turns transparent while its other channels stay.
    changed.SetAlpha(0x100);
    changed.SetGreen(0xEE);
    changed.SetBlue(-1);
    EXPECT_EQ(changed.GetValue(), 0x00ABEEFFu);
}

TEST(GuiColor, AlphaZeroIsNoColour)
{
    EXPECT_TRUE(GuiColor() == GuiColor::GetTransparent());
    // Comparing addresses shows that the same object is returned by both calls.
    EXPECT_EQ(&GuiColor::GetTransparent(), &GuiColor::GetTransparent());
    EXPECT_TRUE(GuiColor::GetTransparent().IsTransparent());
    EXPECT_FALSE(GuiColor::FromRGB(0).IsTransparent());

    const GuiColor redWithoutAlpha(0x00FF0000u);
    EXPECT_TRUE(redWithoutAlpha.IsTransparent());
    EXPECT_EQ(ToQColor(redWithoutAlpha), QColor(Qt::transparent)) << "its red is not carried into Qt";
    EXPECT_EQ(ToQColor(GuiColor(0x80FF0000u)).rgba(), 0x80FF0000u);
    // The packed conversions pass the bits through unchanged, unlike ToQColor, which turns alpha 0
    // into Qt's transparent black.
    EXPECT_EQ(ToQRgb(GuiColor(0x12345678u)), 0x12345678u);
    EXPECT_EQ(FromQRgb(0x12345678u).GetValue(), 0x12345678u);
}

TEST(GuiColor, LightenAndScaleWorkPerChannelAndKeepAlpha)
{
    struct Case
    {
        const char* name;
        // Lighten moves a channel half way to 255 and drops the fraction: 100 + 155 / 2 gives 177,
        // or 0xB1, and 254 stays 254. Scale multiplies, also truncating: 255 x 0.5 gives 127, or
        // 0x7F.
        GuiColor result;
        uint32_t value;
    } cases[] = {
        {"lighten black", GuiColor(0x80000000u).Lighten(), 0x807F7F7Fu},
        {"lighten white", GuiColor(0xFFFFFFFFu).Lighten(), 0xFFFFFFFFu},
        {"lighten 100, 254, 0", GuiColor(0xFF64FE00u).Lighten(), 0xFFB1FE7Fu},
        {"halve", GuiColor(0xFF10FF80u).Scale(0.5f), 0xFF087F40u},
        {"identity", GuiColor(0x80646464u).Scale(1.0f), 0x80646464u},
        {"above 1 stops at 255, not 1.5 x 200 = 44", GuiColor(0xFFC8C864u).Scale(1.5f), 0xFFFFFF96u},
        {"below 0 stops at 0", GuiColor(0x40FFFFFFu).Scale(-1.0f), 0x40000000u},
        {"not a number gives 0", GuiColor(0xFF808080u).Scale(std::numeric_limits<float>::quiet_NaN()), 0xFF000000u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.GetValue(), c.value);
    }
}

TEST(GuiColor, OrdersAndComparesTheUnsignedValue)
{
    // As signed numbers 0xFF000000 would be negative and come first, so this fails if the
    // comparison loses its unsigned type.
    EXPECT_TRUE(GuiColor(0x7FFFFFFFu) < GuiColor(0xFF000000u));
    EXPECT_FALSE(GuiColor(0xFF000000u) < GuiColor(0x7FFFFFFFu));
    EXPECT_TRUE(GuiColor(0xFF000000u) == 0xFF000000u);
    EXPECT_TRUE(GuiColor(0xFF000000u) != GuiColor(0x00000000u));
}

TEST(GuiHSBColor, KeepsItsRanges)
{
    // Saturation and brightness are bytes: a caller's int arrives as its low byte.
    struct Case
    {
        uint32_t hue;
        int saturation;
        int brightness;
        // The hue wraps around the circle, 725 - 2 x 360 = 5, while saturation and brightness are
        // limited to 100.
        uint32_t storedHue;
        int storedSaturation;
        int storedBrightness;
    } cases[] = {
        {725, 150, 99, 5, 100, 99},
        {360, 356, 300, 0, 100, 44},
        {359, 100, 100, 359, 100, 100},
        {0xFFFFFFFFu, 0, 255, 0xFFFFFFFFu % 360, 0, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hue);
        // The casts cut to a byte before the constructor applies its limit: 356 arrives as 100,
        // 300 as 44, but 150 still fits a byte and is then limited to 100.
        const GuiHSBColor color(c.hue, static_cast<uint8_t>(c.saturation), static_cast<uint8_t>(c.brightness));
        EXPECT_EQ(color.GetHue(), c.storedHue);
        EXPECT_EQ(color.GetSaturation(), c.storedSaturation);
        EXPECT_EQ(color.GetBrightness(), c.storedBrightness);
    }
    EXPECT_TRUE(GuiHSBColor(1, 2, 3) == GuiHSBColor(361, 2, 3));
    EXPECT_TRUE(GuiHSBColor(1, 2, 3) != GuiHSBColor(1, 2, 4));
}

TEST(GuiHSBColor, ConvertsFromRgbInSinglePrecisionWithTruncation)
{
    struct Case
    {
        uint32_t rgb;
        // Pure green gives 119 where exact arithmetic gives 120, a result of single precision
        // followed by truncation. For 0x0A141E, channels 10, 20 and 30, saturation is 20 / 30 =
        // 66.6, kept as 66, and brightness 30 / 255 = 11.7, kept as 11.
        uint32_t hue;
        int saturation;
        int brightness;
    } cases[] = {
        {0xFF0000, 0, 100, 100},   {0xFFFF00, 60, 100, 100},  {0x00FF00, 119, 100, 100}, {0x00FFFF, 180, 100, 100},
        {0x0000FF, 240, 100, 100}, {0xFF00FF, 300, 100, 100}, {0xFF8000, 30, 100, 100},  {0x0A141E, 210, 66, 11},
        {0x808080, 0, 0, 50},      {0x000000, 0, 0, 0},       {0xFFFFFF, 0, 0, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.rgb);
        const GuiHSBColor hsb = GuiHSBColor::FromColor(GuiColor::FromRGB(static_cast<int>(c.rgb)));
        EXPECT_EQ(hsb.GetHue(), c.hue);
        EXPECT_EQ(hsb.GetSaturation(), c.saturation);
        EXPECT_EQ(hsb.GetBrightness(), c.brightness);
    }
    EXPECT_TRUE(GuiHSBColor::FromColor(GuiColor(0x20404040u)) == GuiHSBColor::FromColor(GuiColor(0xFF404040u)))
        << "alpha is ignored";
    // Equal channels have no spread, which makes the saturation 0.
    EXPECT_EQ(GuiHSBColor::FromColor(GuiColor(0x20404040u)).GetSaturation(), 0);
}

TEST(GuiHSBColor, ConvertsToOpaqueRgb)
{
    struct Case
    {
        uint32_t hue;
        int saturation;
        int brightness;
        // Half brightness is 127.5, stored as 0x7F. At hue 119 red still has 1/60 of 255, stored
        // as 4, so pure green converted to hue 119 and back comes out as 0x04FF00.
        uint32_t value;
    } cases[] = {
        {0, 0, 0, 0xFF000000u},       {0, 0, 100, 0xFFFFFFFFu},     {200, 0, 100, 0xFFFFFFFFu},
        {0, 0, 50, 0xFF7F7F7Fu},      {120, 100, 100, 0xFF00FF00u}, {240, 100, 100, 0xFF0000FFu},
        {119, 100, 100, 0xFF04FF00u}, {359, 100, 100, 0xFFFF0004u}, {60, 50, 50, 0xFF7F7F3Fu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.hue << " " << c.saturation << " " << c.brightness);
        const GuiHSBColor hsb(c.hue, static_cast<uint8_t>(c.saturation), static_cast<uint8_t>(c.brightness));
        EXPECT_EQ(hsb.ToColor().GetValue(), c.value);
    }
}
