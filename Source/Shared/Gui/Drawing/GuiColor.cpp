#include "Gui/Drawing/GuiColor.h"

namespace {

const int kChannelMax = 255;

int ScaleChannel(int channel, float factor)
{
    const float product = static_cast<float>(channel) * factor;
    // A factor above 1 or below 0 would leave the channel's range (and NaN any range).
    if (!(product > 0.0f))
        return 0;
    if (product >= static_cast<float>(kChannelMax))
        return kChannelMax;
    return static_cast<int>(product);
}

} // namespace

GuiColor::GuiColor(int alpha, int red, int green, int blue) :
    // Unsigned, so an alpha above 0xFF loses its high bits instead of overflowing.
    m_Value((static_cast<uint32_t>(alpha) << 24) | ((static_cast<uint32_t>(red) & 0xFFu) << 16) |
            ((static_cast<uint32_t>(green) & 0xFFu) << 8) | (static_cast<uint32_t>(blue) & 0xFFu))
{
}

GuiColor::GuiColor(int red, int green, int blue) : GuiColor(0xFF, red, green, blue)
{
}

const GuiColor& GuiColor::GetTransparent()
{
    static const GuiColor transparent;
    return transparent;
}

GuiColor GuiColor::Lighten() const
{
    // No channel can carry into the next: c + (255 - c) / 2 stays within 255.
    return GuiColor(m_Value + (((~m_Value & 0xFFFFFFu) >> 1) & 0x7F7F7Fu));
}

GuiColor GuiColor::Scale(float factor) const
{
    return GuiColor(GetAlpha(), ScaleChannel(GetRed(), factor), ScaleChannel(GetGreen(), factor),
                    ScaleChannel(GetBlue(), factor));
}

QColor ToQColor(GuiColor color)
{
    if (color.IsTransparent())
        return QColor(Qt::transparent);
    QColor out;
    out.setRgb(color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha());
    return out;
}

QRgb ToQRgb(GuiColor color)
{
    return color.GetValue();
}

GuiColor FromQRgb(QRgb rgb)
{
    return GuiColor(qAlpha(rgb), qRed(rgb), qGreen(rgb), qBlue(rgb));
}
