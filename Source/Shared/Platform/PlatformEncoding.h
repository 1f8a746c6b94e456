// Text encodings of the platform string service. The values are those of the
// desktop service the foundation was written against, so stored encoding numbers
// keep their meaning.
#pragma once

#include <cstdint>

namespace Platform {

using Encoding = uint32_t;

constexpr Encoding kEncodingMacRoman = 0;
constexpr Encoding kEncodingMacJapanese = 1;        // served by Shift_JIS here
constexpr Encoding kEncodingUnicode16 = 0x100;      // UTF-16 in host order
constexpr Encoding kEncodingDOSJapanese = 0x0421;   // Windows code page 932
constexpr Encoding kEncodingWindowsLatin1 = 0x0500; // Windows code page 1252
constexpr Encoding kEncodingUTF8 = 0x08000100;
constexpr Encoding kEncodingUTF32LE = 0x1C000100;
constexpr Encoding kEncodingInvalid = 0xFFFFFFFFu;

// The system's default 8-bit encoding: UTF-8 on this platform.
Encoding SystemEncoding();

// The encoding of a Windows code page (1252, 932), or kEncodingInvalid.
Encoding EncodingForWindowsCodePage(uint32_t codePage);

// True for the encodings this layer converts: the ones named above.
bool IsEncodingSupported(Encoding encoding);

} // namespace Platform
