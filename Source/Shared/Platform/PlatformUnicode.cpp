/*
 * Normalises UTF-8 text by a detour through QString, and converts single code points to and from
 * UTF-8 by hand. The string service uses the encoder and the decoder for its own UTF-8 conversion,
 * so a change to what they accept changes that too.
 */
#include "Platform/PlatformUnicode.h"

#include <QString>

namespace Platform {

std::string ComposeUTF8(const std::string& text)
{
    // Bytes that are not valid UTF-8 may not survive the way through QString, here and in
    // DecomposeUTF8.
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
    // Two bytes carry 5 + 6 bits: U+00E9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    if (c < 0x800)
    {
        out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
        out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 2;
    }
    // Three bytes carry 4 + 6 + 6 bits: U+20AC gives E2 82 AC.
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

bool DecodeUTF8Sequence(const uint8_t* bytes, size_t available, char32_t& c, size_t& used)
{
    const uint8_t lead = bytes[0];
    // Set before any check, so a bad lead byte is reported with length 1 and a caller that skips
    // used bytes still moves on.
    used = 1;
    c = lead;
    if (lead < 0x80)
        return true;
    size_t extra = 0;
    // The range of the byte after the lead; the table of well-formed sequences narrows
    // it for four leads, which refuses overlong forms, surrogates and values past
    // U+10FFFF at that byte.
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        extra = 1;
        c = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        extra = 2;
        c = lead & 0x0F;
        // After E0 a second byte below A0 would be an overlong form; after ED one above 9F would
        // be a surrogate. E0 80 therefore fails with used = 1.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        extra = 3;
        c = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    }
    else
        return false; // a continuation byte, C0, C1 (overlong leads) or F5..FF
    for (size_t k = 1; k <= extra; ++k)
    {
        // The length is tested first, so a cut sequence fails without reading past the end. E2 82
        // 41 fails at the third byte with used = 2.
        if (k >= available || bytes[k] < low || bytes[k] > high)
            return false;
        c = (c << 6) | (bytes[k] & 0x3F);
        used = k + 1;
        // Only the first byte after the lead has a narrowed range; the later ones may be anything
        // from 80 to BF.
        low = 0x80;
        high = 0xBF;
    }
    return true;
}

} // namespace Platform
