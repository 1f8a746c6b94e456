#include "Projects/Quorvis/Server/QuorvisPeerText.h"

#include <cstdio>

namespace {
const unsigned char kFirstPrintable = 0x20;
const unsigned char kDelete = 0x7F;
// A byte 10xxxxxx continues a UTF-8 sequence.
const unsigned char kContinuationMask = 0xC0;
const unsigned char kContinuationBits = 0x80;
// "\xNN" and its terminator.
const size_t kEscapeBufferSize = 5;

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

std::string EscapeControlCharacters(const std::string& text, bool keepLineEnds)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte < kFirstPrintable || byte == kDelete) && !(keepLineEnds && c == '\n'))
        {
            char escaped[kEscapeBufferSize];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
        else
        {
            out += c;
        }
    }
    return out;
}
