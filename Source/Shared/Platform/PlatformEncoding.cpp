/*
 * Translates Windows code page numbers into this layer's encoding values and tells which values it
 * converts, using plain switches that keep no state.
 */
#include "Platform/PlatformEncoding.h"

namespace Platform {

namespace {
constexpr uint32_t kWindowsCodePageLatin1 = 1252;
constexpr uint32_t kWindowsCodePageJapanese = 932;
} // namespace

Encoding SystemEncoding()
{
    return kEncodingUTF8;
}

Encoding EncodingForWindowsCodePage(uint32_t codePage)
{
    switch (codePage)
    {
        case kWindowsCodePageLatin1: return kEncodingWindowsLatin1;
        case kWindowsCodePageJapanese: return kEncodingDOSJapanese;
        default: return kEncodingInvalid;
    }
}

// An encoding added to the header needs a case here too, or it is reported as unsupported;
// kEncodingInvalid ends in the default.
bool IsEncodingSupported(Encoding encoding)
{
    switch (encoding)
    {
        case kEncodingMacRoman:
        case kEncodingMacJapanese:
        case kEncodingUnicode16:
        case kEncodingDOSJapanese:
        case kEncodingWindowsLatin1:
        case kEncodingUTF8:
        case kEncodingUTF32LE: return true;
        default: return false;
    }
}

} // namespace Platform
