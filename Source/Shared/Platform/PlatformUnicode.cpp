#include "Platform/PlatformUnicode.h"

#include <QString>

namespace Platform {

std::string ComposeUTF8(const std::string& text)
{
    return QString::fromStdString(text).normalized(QString::NormalizationForm_C).toStdString();
}

std::string DecomposeUTF8(const std::string& text)
{
    return QString::fromStdString(text).normalized(QString::NormalizationForm_D).toStdString();
}

size_t EncodeUTF8CodePoint(char32_t c, uint8_t* out)
{
    if (c < 0x80)
    {
        out[0] = static_cast<uint8_t>(c);
        return 1;
    }
    if (c < 0x800)
    {
        out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
        out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000)
    {
        out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
        out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
    out[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    return 4;
}

void AppendUTF8CodePoint(char32_t c, std::string& out)
{
    uint8_t bytes[kMaxUTF8Bytes];
    out.append(reinterpret_cast<const char*>(bytes), EncodeUTF8CodePoint(c, bytes));
}

} // namespace Platform
