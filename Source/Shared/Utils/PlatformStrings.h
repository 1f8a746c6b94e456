// Text across the boundary to the platform string service and to byte arrays in a
// chosen code page. Code-page index: -1 (any negative) the system encoding (UTF-8),
// 0 Windows-1252, 1 Mac Roman, 2 Windows-932, 3 Mac Japanese; -3 means "use the
// platform encoding passed beside it". Characters an encoding cannot hold become '?'.
#pragma once

#include "Platform/PlatformEncoding.h"
#include "Platform/PlatformString.h"
#include "Utils/AnsiString.h"
#include "Utils/KelString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace StringUtils {

constexpr int kSystemCodePage = -1;
constexpr int kCodePageWindows1252 = 0;
constexpr int kCodePageMacRoman = 1;
constexpr int kCodePageWindows932 = 2;
constexpr int kCodePageMacJapanese = 3;
constexpr int kCodePageGivenEncoding = -3;
// Room of a length-prefixed (Pascal) string: the length byte and 255 bytes.
constexpr size_t kStr255Size = 256;

// Owns one platform string handle and gives it back when it goes.
struct HeldString
{
    explicit HeldString(Platform::StringRef r) : ref(r) {}
    ~HeldString() { Platform::ReleaseString(ref); }
    HeldString(const HeldString&) = delete;
    HeldString& operator=(const HeldString&) = delete;
    Platform::StringRef ref;
};

// Platform strings. Each returned handle is the caller's: give it back with Platform::ReleaseString.
Platform::StringRef ToPlatformString(const Kel::String& text);
Platform::StringRef ToPlatformString(const wchar_t* text);
Platform::StringRef ToPlatformString(const char* text); // null when the bytes are not valid UTF-8
Platform::StringRef ToMutablePlatformString(const Kel::String& text);
Platform::StringRef ToMutablePlatformString(const char* text);
// One character per code point: a surrogate pair becomes the character it stands for,
// every other UTF-16 unit one character. Measured up to the first NUL; empty for null.
Kel::String FromPlatformString(Platform::StringRef string);
// Form C of the string; releases the string it is given.
Kel::String FromPlatformStringNormalised(Platform::StringRef string);
// The UTF-16 units, one per element, then a 0 element; empty for null.
std::vector<wchar_t> PlatformStringToWideVector(Platform::StringRef string);

Platform::Encoding CodePageToEncoding(int codePage);

// Plain conversion of count characters; buffer null measures (countOut = bytes needed),
// else at most capacity bytes of whole characters are written (countOut = bytes written).
void ConvertToCodePage(int codePage, const wchar_t* chars, size_t count, char* buffer, size_t capacity,
                       size_t& countOut, Platform::Encoding encoding = Platform::kEncodingInvalid);
// The run conversion: characters U+F000-U+F0FF (symbol fonts) go out as their low byte.
// capacityInCountOut: the room on entry, the bytes written (or needed) on return. No NUL.
void EncodeToCodePage(int codePage, const wchar_t* text, char* buffer, size_t& capacityInCountOut,
                      Platform::Encoding encoding = Platform::kEncodingInvalid);
// EncodeToCodePage, then a NUL at index count (the caller leaves room for it).
// buffer null: count = the bytes the plain conversion needs for the whole text.
void EncodeToBuffer(const Kel::String& text, char* buffer, size_t& capacityInCountOut, int codePage,
                    Platform::Encoding encoding = Platform::kEncodingInvalid);
// The text in UTF-8 with a NUL, within size bytes; returns the bytes written before the NUL.
size_t EncodeToPathBuffer(const Kel::String& text, char* buffer, size_t size);
// Length byte, at most 254 bytes, a NUL; returns the length byte.
size_t EncodeToPascalString(const Kel::String& text, unsigned char* str255, int codePage);
size_t EncodeToPascalStringInEncoding(const Kel::String& text, unsigned char* str255, Platform::Encoding encoding);
size_t EncodeToPascalStringInEncoding(const wchar_t* text, unsigned char* str255, Platform::Encoding encoding);
// The encoded bytes followed by one 0 byte (lengthOut = bytes without it); encoding -1
// is UTF-8. An empty text gives an empty vector and leaves lengthOut untouched.
std::vector<uint8_t> EncodeToBytes(const Kel::String& text, size_t* lengthOut = nullptr, int encoding = -1);
std::vector<uint8_t> EncodeToCodePage2Vector(const Kel::String& text);

// Decoding, one character per code point as FromPlatformString gives them: the empty
// text when the bytes are not valid in the encoding.
Kel::String DecodeFromBytes(const void* bytes, size_t count, Platform::Encoding encoding);
Kel::String DecodeFromPascalBytes(const unsigned char* lengthPrefixed, Platform::Encoding encoding);
Kel::String StringFromSystemCText(const char* text);
Kel::String StringFromCodePage2(const std::string& text);
Kel::String StringFromCodePage2Range(const char* first, const char* last);

// Small constructors and copies.
Kel::String StringFromPascalString(const unsigned char* lengthPrefixed);
Kel::String StringFromPascalString(const unsigned char* lengthPrefixed, int codePage);
AnsiString AnsiFromPascalString(const unsigned char* lengthPrefixed);
AnsiString AnsiFromPascalString(const char* lengthPrefixed);
AnsiString AnsiFromBytes(const void* bytes, size_t count);
AnsiString AnsiFromRange(const char* first, const char* last);
Kel::String StringFromRange(const wchar_t* first, const wchar_t* last);
// Each byte one character (U+0000-U+00FF), for texts known to be ASCII; null gives "".
Kel::String StringFromLatin1(const char* text);
std::vector<uint8_t> RawBytesOfString(const Kel::String& text);
std::vector<uint8_t> RawBytesOfAnsi(const AnsiString& text);
void CopyAnsiBytes(const AnsiString& text, void* destination);
void CopyAnsiBytesLimited(const AnsiString& text, void* destination, size_t& length);
size_t CountCharacter(const Kel::String& text, wchar_t c);
bool WideTextEquals(const wchar_t* left, const wchar_t* right); // null reads as ""

// Length-prefixed copies (forwarders of the string classes' ToPascalString).
void ToStr255(const Kel::String& text, unsigned char* str255);
void ToStr255(const AnsiString& text, unsigned char* str255);
void ToStr255(const char* text, unsigned char* str255);
void ToStr255(const std::string& text, unsigned char* str255);

// The UTF-16 units handed to the platform for wide text: one per character up to
// U+FFFF, a surrogate pair above it, '?' for values that are no character.
std::u16string ToUTF16Units(const wchar_t* chars, size_t count);

} // namespace StringUtils
