#include "Projects/Quorvis/Server/QuorvisPeerText.h"

#include "Utils/TextEncodings.h"

namespace {
// A byte 10xxxxxx continues a UTF-8 sequence.
const unsigned char kContinuationMask = 0xC0;
const unsigned char kContinuationBits = 0x80;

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
