#include "Utils/PreferenceText.h"

#include "Platform/PlatformUnicode.h"

#include <vector>

namespace PreferenceText {

namespace {
const char32_t kReplacement = 0xFFFD;
const char32_t kMaxScalar = 0x10FFFF;

bool IsScalar(char32_t c)
{
    return c <= kMaxScalar && (c < 0xD800 || c > 0xDFFF);
}
} // namespace

std::string ToUtf8(const Kel::String& text)
{
    std::string out;
    out.reserve(text.GetLength());
    for (size_t i = 0; i < text.GetLength(); ++i)
    {
        char32_t c = static_cast<char32_t>(text[i]);
        if (!IsScalar(c))
            c = kReplacement;
        Platform::AppendUTF8CodePoint(c, out);
    }
    return out;
}

Kel::String FromUtf8(const std::string& utf8)
{
    std::vector<wchar_t> out;
    out.reserve(utf8.size() + 1);
    size_t i = 0;
    const size_t n = utf8.size();
    while (i < n)
    {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        char32_t c;
        size_t extra;
        char32_t minimum;
        if (b < 0x80)
        {
            c = b, extra = 0, minimum = 0;
        }
        else if ((b & 0xE0) == 0xC0)
        {
            c = b & 0x1F, extra = 1, minimum = 0x80;
        }
        else if ((b & 0xF0) == 0xE0)
        {
            c = b & 0x0F, extra = 2, minimum = 0x800;
        }
        else if ((b & 0xF8) == 0xF0)
        {
            c = b & 0x07, extra = 3, minimum = 0x10000;
        }
        else
        {
            out.push_back(static_cast<wchar_t>(kReplacement));
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= extra && i + k < n; ++k)
        {
            unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80)
                break;
            c = (c << 6) | (next & 0x3F);
        }
        if (k <= extra || c < minimum || !IsScalar(c))
        {
            out.push_back(static_cast<wchar_t>(kReplacement));
            i += k;
            continue;
        }
        if (c == 0)
            break; // a NUL ends the text, as for every wide string
        out.push_back(static_cast<wchar_t>(c));
        i += k;
    }
    out.push_back(L'\0');
    return Kel::String(out.data());
}

} // namespace PreferenceText
