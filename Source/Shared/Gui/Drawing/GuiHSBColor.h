// GuiHSBColor: hue, saturation and brightness in whole degrees and whole percent (the
// hexcone model), converted to and from GuiColor in single precision with truncation,
// so the same colour always gives the same numbers.
#pragma once

#include "Gui/Drawing/GuiColor.h"

#include <cstdint>

class GuiHSBColor
{
public:
    // Keeps the ranges: hue modulo 360, saturation and brightness at most 100.
    GuiHSBColor(uint32_t hue, uint8_t saturation, uint8_t brightness);

    uint32_t GetHue() const { return m_Hue; }
    uint8_t GetSaturation() const { return m_Saturation; }
    uint8_t GetBrightness() const { return m_Brightness; }

    bool operator==(const GuiHSBColor& other) const
    {
        return m_Hue == other.m_Hue && m_Saturation == other.m_Saturation && m_Brightness == other.m_Brightness;
    }
    bool operator!=(const GuiHSBColor& other) const { return !(*this == other); }

    // Opaque.
    GuiColor ToColor() const;
    // Alpha is ignored.
    static GuiHSBColor FromColor(GuiColor color);

private:
    uint32_t m_Hue;
    uint8_t m_Saturation;
    uint8_t m_Brightness;
};

void HSBToRGB(uint32_t hue, uint8_t saturation, uint8_t brightness, uint8_t& red, uint8_t& green, uint8_t& blue);
void RGBToHSB(uint8_t red, uint8_t green, uint8_t blue, uint32_t& hue, uint8_t& saturation, uint8_t& brightness);
