#include "Projects/Quorvis/Server/QuorvisPeerText.h"

#include "Platform/PlatformUnicode.h"
#include "Utils/TextEncodings.h"

#include <cstdint>
#include <cstdio>

namespace {
const unsigned char kFirstPrintable = 0x20;
const unsigned char kDelete = 0x7F;
// A byte 10xxxxxx continues a UTF-8 sequence.
const unsigned char kContinuationMask = 0xC0;
const unsigned char kContinuationBits = 0x80;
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

// "\xNN" for a byte, "\uNNNN" for a character.
void AppendEscaped(std::string& out, unsigned value, bool character)
{
    char escaped[kEscapeBufferSize];
    if (character)
        std::snprintf(escaped, sizeof escaped, "\\u%04X", value);
    else
        std::snprintf(escaped, sizeof escaped, "\\x%02X", value);
    out += escaped;
}

bool IsContinuationByte(unsigned char byte)
{
    return (byte & kContinuationMask) == kContinuationBits;
}
} // namespace

std::string CutAtUtf8Boundary(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    // Step back over the continuation bytes of a sequence that the cut would split.
    while (end > 0 && IsContinuationByte(static_cast<unsigned char>(text[end])))
        --end;
    return text.substr(0, end);
}

std::string KeptPeerText(const std::string& text)
{
    return CutAtUtf8Boundary(ReplaceBadUTF8(text));
}

std::string EscapeControlCharacters(const std::string& text, bool keepLineEnds)
{
    std::string out;
    out.reserve(text.size());
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < text.size();)
    {
        char32_t c = 0;
        size_t used = 0;
        const bool wellFormed = Platform::DecodeUTF8Sequence(bytes + i, text.size() - i, c, used);
        if (!wellFormed)
        {
            for (size_t k = 0; k < used; ++k)
                AppendEscaped(out, bytes[i + k], false);
        }
        else if ((c < kFirstPrintable || c == kDelete) && !(keepLineEnds && c == '\n'))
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
