/*
 * Rewrites text so that characters which would alter how a line looks appear as visible escapes.
 * The byte version walks the UTF-8 one sequence at a time and either copies it or writes it as
 * byte or character escapes. The wide version scans first and, only if something needs escaping,
 * converts to UTF-8, runs the byte version and decodes the result, so both follow the same rules.
 */
#include "Utils/EscapedText.h"

#include "Platform/PlatformUnicode.h"
#include "Utils/TextEncodings.h"

#include <cstdint>
#include <cstdio>

namespace {
const char32_t kFirstPrintable = 0x20;
const char32_t kDelete = 0x7F;
// "\uNNNN" and its terminator.
const size_t kEscapeBufferSize = 7;

// Characters that change how the text around them looks: the C1 controls and the
// bidirectional embeddings, overrides and isolates.
struct CharacterRange
{
    char32_t first;
    char32_t last;
};
const CharacterRange kInvisibleControls[] = {{0x80, 0x9F}, {0x202A, 0x202E}, {0x2066, 0x2069}};

bool IsInvisibleControl(char32_t c)
{
    for (const CharacterRange& range : kInvisibleControls)
        if (c >= range.first && c <= range.last)
            return true;
    return false;
}

bool IsControl(char32_t c)
{
    return c < kFirstPrintable || c == kDelete;
}

// "\xNN" for a byte, "\uNNNN" for a character.
void AppendEscaped(std::string& out, unsigned value, bool character)
{
    // Four hex digits are enough because the highest character passed here is U+2069; a larger
    // value would be cut short by snprintf.
    char escaped[kEscapeBufferSize];
    if (character)
        std::snprintf(escaped, sizeof escaped, "\\u%04X", value);
    else
        std::snprintf(escaped, sizeof escaped, "\\x%02X", value);
    out += escaped;
}
} // namespace

std::string EscapeControlCharacters(const std::string& text, bool keepLineEnds)
{
    std::string out;
    // The output is never shorter than the input, since each escape is longer than the bytes it
    // replaces; this is a minimum and the string may still grow.
    out.reserve(text.size());
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < text.size();)
    {
        char32_t c = 0;
        size_t used = 0;
        // The loop moves on by the count returned in used, so that must be at least 1 for a bad
        // sequence too, or the loop would not end.
        const bool wellFormed = Platform::DecodeUTF8Sequence(bytes + i, text.size() - i, c, used);
        if (!wellFormed)
        {
            for (size_t k = 0; k < used; ++k)
                AppendEscaped(out, bytes[i + k], false);
        }
        else if (IsControl(c) && !(keepLineEnds && c == '\n'))
        {
            AppendEscaped(out, static_cast<unsigned>(c), false);
        }
        else if (IsInvisibleControl(c))
        {
            AppendEscaped(out, static_cast<unsigned>(c), true);
        }
        else
        {
            out.append(text, i, used);
        }
        i += used;
    }
    return out;
}

Kel::String EscapeControlCharacters(const Kel::String& text)
{
    // Most texts hold none: they are shared as they are, without a conversion.
    const wchar_t* chars = text.c_str();
    bool clean = true;
    for (size_t i = 0; clean && i < text.GetLength(); ++i)
    {
        const char32_t c = static_cast<char32_t>(chars[i]);
        // A line end counts as a control here, in step with the call below, which leaves
        // keepLineEnds false.
        clean = !IsControl(c) && !IsInvisibleControl(c);
    }
    if (clean)
        return text;
    const AnsiString utf8 = StringToUTF8(text);
    const std::string escaped = EscapeControlCharacters(std::string(utf8.c_str(), utf8.GetLength()));
    Kel::String out;
    DecodeUTF8ToString(escaped.data(), escaped.size(), out);
    return out;
}
