/*
 * Converts bytes to a readable dump or to base64, and base64 back to bytes. Both encoders build a
 * narrow ASCII string first and widen it once at the end. The decoder works in whole groups of
 * four characters: it fills three bytes for each group, then cuts off those that the closing
 * padding stands for.
 */
#include "Utils/Base64.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace StringUtils {

namespace {

const size_t kDumpLineBytes = 16;
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
const char kPad = '=';
const size_t kGroupChars = 4;
const size_t kGroupBytes = 3;

// Widens each char to one wide character without decoding, which is right only for ASCII; both
// callers produce nothing else.
Kel::String FromNarrow(const std::string& text)
{
    return Kel::String(std::wstring(text.begin(), text.end()));
}

// A character outside the alphabet ('=' included) reads as a zero digit; characters
// are taken whole, so none outside ASCII is mistaken for a letter of it.
unsigned DigitValue(wchar_t c)
{
    if (c >= L'A' && c <= L'Z')
        return static_cast<unsigned>(c - L'A');
    if (c >= L'a' && c <= L'z')
        return static_cast<unsigned>(c - L'a') + 26;
    if (c >= L'0' && c <= L'9')
        return static_cast<unsigned>(c - L'0') + 52;
    if (c == L'+')
        return 62;
    if (c == L'/')
        return 63;
    return 0;
}

} // namespace

// Each line of up to 16 bytes becomes two rows, hex above and characters below. A byte takes four
// columns in both, so they line up: 41 0a above shows A and \n below. Bytes with no character or
// escape here appear as three octal digits, such as 200 for 0x80. Empty input gives an empty
// string.
Kel::String HexDump(const std::vector<uint8_t>& bytes)
{
    std::string out;
    char cell[16];
    for (size_t start = 0; start < bytes.size(); start += kDumpLineBytes)
    {
        size_t end = std::min(bytes.size(), start + kDumpLineBytes);
        std::snprintf(cell, sizeof cell, "%08x ", static_cast<unsigned>(start));
        out += cell;
        for (size_t i = start; i < end; ++i)
        {
            std::snprintf(cell, sizeof cell, "%02x", bytes[i]);
            out += cell;
            if (i + 1 < end)
                out += "  ";
        }
        out += '\n';

        // As wide as the offset column above: eight hex digits and a space.
        out += "         ";
        for (size_t i = start; i < end; ++i)
        {
            bool last = i + 1 == end;
            uint8_t b = bytes[i];
            if (b == 0x00)
                out += "\\0 ";
            else if (b == 0x0A)
                out += "\\n ";
            else if (b == 0x08)
                out += "\\b ";
            else if (b == 0x20)
                out += "   ";
            else if (b > 0x20 && b < 0x7F)
            {
                out += static_cast<char>(b);
                if (!last)
                    out += "  ";
            }
            else
            {
                std::snprintf(cell, sizeof cell, "%03o", b);
                out += cell;
            }
            if (!last)
                out += ' ';
        }
        out += '\n';
    }
    return FromNarrow(out);
}

Kel::String Base64Encode(const std::vector<uint8_t>& bytes)
{
    std::string out;
    // The group count is rounded up, since a partial group also yields four characters: 4 bytes
    // give (4 + 2) / 3 = 2 groups, or 8 characters.
    out.reserve((bytes.size() + kGroupBytes - 1) / kGroupBytes * kGroupChars);
    size_t i = 0;
    for (; i + kGroupBytes <= bytes.size(); i += kGroupBytes)
    {
        // Three bytes form one 24-bit number, read off as four 6-bit digits from the top: 4D 61 6E
        // gives 19, 22, 5, 46, which is "TWFu".
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kBase64Alphabet[v >> 18];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += kBase64Alphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest == 1)
    {
        // Eight bits fill one digit and two bits of the next, whose low four bits stay zero: 4D
        // gives 19 and 16, so "TQ==".
        uint8_t b0 = bytes[i];
        out += kBase64Alphabet[b0 >> 2];
        out += kBase64Alphabet[(b0 & 3) << 4];
        out += kPad;
        out += kPad;
    }
    else if (rest == 2)
    {
        // Sixteen bits fill two digits and four bits of a third: 4D 61 gives 19, 22, 4, so "TWE=".
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        out += kBase64Alphabet[v >> 18];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += kPad;
    }
    return FromNarrow(out);
}

bool Base64Decode(const Kel::String& text, std::vector<uint8_t>& out)
{
    size_t length = text.GetLength();
    size_t groups = length / kGroupChars;
    out.assign(groups * kGroupBytes, 0);

    // Only a run of '=' that ends the last complete group pads: a '=' anywhere else
    // (or after that group, where nothing is read) takes no byte away.
    size_t pads = 0;
    // The check for a group comes before the index is computed, which would wrap around for a text
    // shorter than four characters.
    while (pads < kGroupChars && groups > 0 && text[groups * kGroupChars - 1 - pads] == static_cast<wchar_t>(kPad))
        ++pads;

    for (size_t g = 0; g < groups; ++g)
    {
        // A pad counts as zero digits here, so "TQ==" first decodes to 4D 00 00; its two pads then
        // cut the result to the single byte 4D.
        uint32_t v = 0;
        for (size_t k = 0; k < kGroupChars; ++k)
            v = (v << 6) | DigitValue(text[g * kGroupChars + k]);
        out[g * kGroupBytes] = static_cast<uint8_t>(v >> 16);
        out[g * kGroupBytes + 1] = static_cast<uint8_t>(v >> 8);
        out[g * kGroupBytes + 2] = static_cast<uint8_t>(v);
    }

    // Four pad characters stand for no byte of that group: at most its three go.
    out.resize(out.size() - std::min(pads, kGroupBytes));
    return true;
}

} // namespace StringUtils
