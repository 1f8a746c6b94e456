// GuiColor: the colour of the drawing layer, one packed 0xAARRGGBB value laid out as
// Qt's QRgb, channels never premultiplied. Alpha 0 means no colour at all: drawing
// operations given one draw nothing, pens and brushes made from it select none.
// A plain value: copying copies the 32 bits.
#pragma once

#include <QColor>
#include <QRgb>
#include <cstdint>

class GuiColor
{
public:
    // Transparent black.
    GuiColor() : m_Value(0) {}
    explicit GuiColor(uint32_t value) : m_Value(value) {}
    // Only the low 8 bits of each argument reach its channel.
    GuiColor(int alpha, int red, int green, int blue);
    // Opaque.
    GuiColor(int red, int green, int blue);
    // 0xRRGGBB made opaque: for colour constants.
    static GuiColor FromRGB(int rgb) { return GuiColor(static_cast<uint32_t>(rgb) | 0xFF000000u); }

    uint32_t GetValue() const { return m_Value; }
    uint32_t GetRGB() const { return m_Value & 0xFFFFFFu; }
    int GetAlpha() const { return static_cast<int>(m_Value >> 24); }
    int GetRed() const { return static_cast<int>((m_Value >> 16) & 0xFF); }
    int GetGreen() const { return static_cast<int>((m_Value >> 8) & 0xFF); }
    int GetBlue() const { return static_cast<int>(m_Value & 0xFF); }
    // Each replaces one channel with the low 8 bits of the argument.
    void SetAlpha(int alpha) { SetChannel(24, alpha); }
    void SetRed(int red) { SetChannel(16, red); }
    void SetGreen(int green) { SetChannel(8, green); }
    void SetBlue(int blue) { SetChannel(0, blue); }

    // Alpha 0, whatever red, green and blue hold.
    bool IsTransparent() const { return (m_Value >> 24) == 0; }
    // The one shared colour 0, for "no colour".
    static const GuiColor& GetTransparent();

    // Each of red, green and blue moves half-way to 255 (rounded down); alpha kept.
    GuiColor Lighten() const;
    // Each of red, green and blue multiplied by the factor in single precision,
    // truncated and kept within 0-255; alpha kept.
    GuiColor Scale(float factor) const;

    bool operator==(const GuiColor& other) const { return m_Value == other.m_Value; }
    bool operator!=(const GuiColor& other) const { return m_Value != other.m_Value; }
    bool operator==(uint32_t value) const { return m_Value == value; }
    // Unsigned order of the packed values: the order of colour keys.
    bool operator<(const GuiColor& other) const { return m_Value < other.m_Value; }

private:
    void SetChannel(int shift, int value)
    {
        m_Value = (m_Value & ~(0xFFu << shift)) | ((static_cast<uint32_t>(value) & 0xFFu) << shift);
    }

    uint32_t m_Value;
};

// Qt's transparent colour for every colour of alpha 0 (its red, green and blue are not
// carried over), else the same four channels.
QColor ToQColor(GuiColor color);
// The same 32 bits.
QRgb ToQRgb(GuiColor color);
GuiColor FromQRgb(QRgb rgb);
