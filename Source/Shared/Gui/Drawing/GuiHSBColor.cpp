/*
 * Converts between RGB bytes and whole-number hue, saturation and brightness by splitting the
 * colour circle into six sectors. The class keeps its fields in range and passes them to the two
 * free functions, which do the arithmetic. Truncation makes a round trip lossy: hue 30 at full
 * saturation and brightness becomes (255, 127, 0), which reads back as hue 29.
 */
#include "Gui/Drawing/GuiHSBColor.h"

#include <algorithm>

namespace {

const uint32_t kDegrees = 360;
const uint8_t kPercent = 100;
const float kChannelMax = 255.0f;
const int kSectors = 6;

uint8_t Truncated(float value)
{
    return static_cast<uint8_t>(static_cast<int>(value));
}

} // namespace

GuiHSBColor::GuiHSBColor(uint32_t hue, uint8_t saturation, uint8_t brightness) :
    m_Hue(hue % kDegrees),
    m_Saturation(std::min(saturation, kPercent)),
    m_Brightness(std::min(brightness, kPercent))
{
}

GuiColor GuiHSBColor::ToColor() const
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    HSBToRGB(m_Hue, m_Saturation, m_Brightness, red, green, blue);
    return GuiColor(red, green, blue);
}

GuiHSBColor GuiHSBColor::FromColor(GuiColor color)
{
    uint32_t hue = 0;
    uint8_t saturation = 0;
    uint8_t brightness = 0;
    RGBToHSB(static_cast<uint8_t>(color.GetRed()), static_cast<uint8_t>(color.GetGreen()),
             static_cast<uint8_t>(color.GetBlue()), hue, saturation, brightness);
    return GuiHSBColor(hue, saturation, brightness);
}

// Every step in single precision, in this order: the results are part of the contract.
void HSBToRGB(uint32_t hue, uint8_t saturation, uint8_t brightness, uint8_t& red, uint8_t& green, uint8_t& blue)
{
    const float s = saturation / 100.0f;
    const float v = brightness / 100.0f;
    const uint8_t full = Truncated(v * kChannelMax);
    // Without saturation the colour is a grey, and the hue has no influence.
    if (s == 0.0f)
    {
        red = green = blue = full;
        return;
    }
    const float h = static_cast<float>(hue) / static_cast<float>(kDegrees) * kSectors;
    const int sector = static_cast<int>(h);
    // The position within the sector drives the one channel that rises or falls. Hue 90 at 100 and
    // 100 gives h = 1.5, sector 1, f = 0.5 and q = 127, so the second row yields (127, 255, 0).
    const float f = h - static_cast<float>(sector);
    const uint8_t p = Truncated((1.0f - s) * v * kChannelMax);
    const uint8_t q = Truncated((1.0f - f * s) * v * kChannelMax);
    const uint8_t t = Truncated((1.0f - (1.0f - f) * s) * v * kChannelMax);
    const uint8_t table[kSectors][3] = {{full, t, p}, {q, full, p}, {p, full, t},
                                        {p, q, full}, {t, p, full}, {full, p, q}};
    // A direct caller may pass a hue of 360 or more; the last row then keeps the index inside the
    // table.
    const uint8_t* rgb = table[sector >= 0 && sector < kSectors ? sector : kSectors - 1];
    red = rgb[0];
    green = rgb[1];
    blue = rgb[2];
}

void RGBToHSB(uint8_t red, uint8_t green, uint8_t blue, uint32_t& hue, uint8_t& saturation, uint8_t& brightness)
{
    const float r = red / kChannelMax;
    const float g = green / kChannelMax;
    const float b = blue / kChannelMax;
    const float high = std::max({r, g, b});
    const float low = std::min({r, g, b});
    const float delta = high - low;
    brightness = Truncated(high * 100.0f);
    // Greys leave here, black included, which keeps the divisions by delta and high below from
    // dividing by zero.
    if (delta == 0.0f)
    {
        hue = 0;
        saturation = 0;
        return;
    }
    saturation = Truncated(delta / high * 100.0f);
    const float dr = ((high - r) / 6.0f + delta / 2.0f) / delta;
    const float dg = ((high - g) / 6.0f + delta / 2.0f) / delta;
    const float db = ((high - b) / 6.0f + delta / 2.0f) / delta;
    // Red wins a tie, then green.
    float h = 0.0f;
    // Exact comparison works because high is a copy of one of the three. For (255, 128, 0), db -
    // dg is about 0.667 - 0.583 = 0.084, which gives hue 30.
    if (r == high)
        h = db - dg;
    else if (g == high)
        h = 1.0f / 3.0f + dr - db;
    else
        h = 2.0f / 3.0f + dg - dr;
    // Reds leaning to blue come out negative: (255, 0, 128) gives about -0.084, wrapped to 0.916
    // and hue 329.
    if (h < 0.0f)
        h += 1.0f;
    if (h > 1.0f)
        h -= 1.0f;
    hue = static_cast<uint32_t>(static_cast<int>(h * static_cast<float>(kDegrees)));
}
