#include "Utils/StringParsing.h"

#include "Utils/StringConversions.h"

#include <cstdint>

namespace StringUtils {

bool IsInteger(const Kel::String& text)
{
    size_t i = 0;
    const size_t length = text.GetLength();
    if (i < length && text[i] == L'-')
        ++i;
    if (i == length)
        return false;
    for (; i < length; ++i)
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    return true;
}

int ParseInt(const Kel::String& text)
{
    Kel::String compact = RemoveWhitespace(text);
    const size_t length = compact.GetLength();
    if (length >= 2 && compact[0] == L'0' && compact[1] == L'x')
    {
        uint32_t value = 0;
        for (size_t i = 2; i < length; ++i)
        {
            wchar_t c = compact[i];
            uint32_t digit = 0;
            if (c >= L'0' && c <= L'9')
                digit = c - L'0';
            else if (c >= L'a' && c <= L'f')
                digit = c - L'a' + 10;
            else if (c >= L'A' && c <= L'F')
                digit = c - L'A' + 10;
            else
                break;
            value = (value << 4) | digit;
        }
        return static_cast<int>(value);
    }
    // Decimal, taken modulo 2^32 as it is read: a value of any length keeps its low
    // 32 bits (a 64-bit read would stop at its limit first and keep the limit's).
    size_t i = 0;
    const bool negative = length > 0 && compact[0] == L'-';
    if (length > 0 && (compact[0] == L'-' || compact[0] == L'+'))
        ++i;
    uint32_t value = 0;
    for (; i < length && compact[i] >= L'0' && compact[i] <= L'9'; ++i)
        value = value * 10u + static_cast<uint32_t>(compact[i] - L'0');
    return static_cast<int>(negative ? 0u - value : value);
}

} // namespace StringUtils
