/*
 * Converts text between wide strings, platform string handles and byte arrays in a chosen
 * encoding. On the way out, characters become UTF-16 units, then a temporary platform string, then
 * bytes; on the way in, bytes become a platform string whose units are joined into wide characters
 * again. The code-page encoders all end in ConvertToCodePage, while EncodeToBytes does the same
 * work with its own measuring and writing passes. No state is kept between calls, and temporary
 * handles sit in a HeldString so that early returns release them too.
 */
#include "Utils/PlatformStrings.h"

#include "Utils/TextEncodings.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>

namespace StringUtils {

namespace {

constexpr char16_t kQuestionMark = u'?';
constexpr uint8_t kLossByte = '?';
// Characters in this range carry a symbol font's own code in their low byte: U+F0B7 goes out as
// the byte 0xB7.
constexpr wchar_t kFirstSymbolFontChar = 0xF000;
constexpr wchar_t kLastSymbolFontChar = 0xF0FF;
constexpr wchar_t kLastBMP = 0xFFFF;
constexpr wchar_t kLastScalar = 0x10FFFF;
constexpr wchar_t kSurrogateOffset = 0x10000;
constexpr size_t kPascalMaxEncoded = 254; // room for the NUL after the text

// The index -3 has to be caught here, because CodePageToEncoding reads any negative index as the
// system encoding.
Platform::Encoding ResolveEncoding(int codePage, Platform::Encoding encoding)
{
    return codePage == kCodePageGivenEncoding ? encoding : CodePageToEncoding(codePage);
}

size_t WideLength(const wchar_t* text)
{
    return text != nullptr ? std::wcslen(text) : 0;
}

} // namespace

std::u16string ToUTF16Units(const wchar_t* chars, size_t count)
{
    std::u16string units;
    // A lower bound only: each character above U+FFFF adds a second unit.
    units.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const wchar_t c = chars[i];
        // The test against 0 matters where wchar_t is signed, since a negative value would
        // otherwise pass as a small one. Values in the surrogate range D800-DFFF go through
        // unchanged.
        if (c >= 0 && c <= kLastBMP)
            units.push_back(static_cast<char16_t>(c));
        else if (c > kLastBMP && c <= kLastScalar)
        {
            // The 20 bits left after the offset are split in two halves of 10. U+1F600 gives v =
            // 0xF600, so the pair is 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            const uint32_t v = static_cast<uint32_t>(c - kSurrogateOffset);
            units.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
        else
            units.push_back(kQuestionMark);
    }
    return units;
}

Platform::StringRef ToPlatformString(const Kel::String& text)
{
    // The casts to char32_t below reinterpret the characters in place, which works only while both
    // types have the same size.
    static_assert(sizeof(wchar_t) == sizeof(char32_t), "wide characters are 32-bit");
    return Platform::CreateStringFromUTF32(reinterpret_cast<const char32_t*>(text.c_str()), text.GetLength());
}

Platform::StringRef ToPlatformString(const wchar_t* text)
{
    return Platform::CreateStringFromUTF32(reinterpret_cast<const char32_t*>(text), WideLength(text));
}

Platform::StringRef ToPlatformString(const char* text)
{
    const size_t count = text != nullptr ? std::strlen(text) : 0;
    return Platform::CreateStringFromBytes(reinterpret_cast<const uint8_t*>(text), count, Platform::SystemEncoding());
}

Platform::StringRef ToMutablePlatformString(const Kel::String& text)
{
    return ToPlatformString(text);
}

Platform::StringRef ToMutablePlatformString(const char* text)
{
    // Bytes the system encoding refuses are not appended: the string stays empty.
    Platform::StringRef result = ToPlatformString(text);
    return result != nullptr ? result : Platform::CreateString(nullptr, 0);
}

// Borrows the handle: the caller still has to release it, unlike with
// FromPlatformStringNormalised.
Kel::String FromPlatformString(Platform::StringRef string)
{
    if (string == nullptr || Platform::GetLength(string) == 0)
        return Kel::String();
    const std::u16string units = Platform::GetUnits(string);
    return StringFromUTF16Units(units.data(), units.size());
}

Kel::String FromPlatformStringNormalised(Platform::StringRef string)
{
    if (string == nullptr)
        return Kel::String();
    // Takes over the caller's handle, which is released on return; the caller must not use or
    // release it afterwards.
    HeldString given(string);
    // Normalising changes a string in place, so it is done on a copy and other holders of the
    // given string see no change. An e followed by U+0301 becomes the single character U+00E9.
    HeldString copy(Platform::CopyString(string));
    Platform::NormalizeStringC(copy.ref);
    return FromPlatformString(copy.ref);
}

// Surrogate pairs stay split here: U+1F600 gives the elements 0xD83D, 0xDE00 and 0. An empty
// string still gives the closing 0, but a null one gives no element at all, so test for that
// before reading the data as text.
std::vector<wchar_t> PlatformStringToWideVector(Platform::StringRef string)
{
    std::vector<wchar_t> result;
    if (string == nullptr)
        return result;
    const std::u16string units = Platform::GetUnits(string);
    result.reserve(units.size() + 1);
    for (char16_t u : units)
        result.push_back(static_cast<wchar_t>(u));
    result.push_back(0);
    return result;
}

Platform::Encoding CodePageToEncoding(int codePage)
{
    constexpr uint32_t kWindowsLatin1CodePage = 1252;
    constexpr uint32_t kWindowsJapaneseCodePage = 932;
    if (codePage < 0)
        return Platform::SystemEncoding();
    switch (codePage)
    {
        case kCodePageWindows1252: return Platform::EncodingForWindowsCodePage(kWindowsLatin1CodePage);
        case kCodePageMacRoman: return Platform::kEncodingMacRoman;
        case kCodePageWindows932: return Platform::EncodingForWindowsCodePage(kWindowsJapaneseCodePage);
        case kCodePageMacJapanese: return Platform::kEncodingMacJapanese;
        // Indexes from 4 up have no encoding.
        default: return Platform::kEncodingInvalid;
    }
}

void ConvertToCodePage(int codePage, const wchar_t* chars, size_t count, char* buffer, size_t capacity,
                       size_t& countOut, Platform::Encoding encoding)
{
    // Set before the early return, so that callers can add the count without checking whether
    // anything was converted.
    countOut = 0;
    if (chars == nullptr || count == 0)
        return;
    const std::u16string units = ToUTF16Units(chars, count);
    HeldString string(Platform::CreateString(units.data(), units.size()));
    // The range is counted in UTF-16 units, not characters: the two differ once a character above
    // U+FFFF is present.
    Platform::GetBytes(string.ref, 0, units.size(), ResolveEncoding(codePage, encoding), kLossByte,
                       reinterpret_cast<uint8_t*>(buffer), buffer != nullptr ? capacity : 0, &countOut);
}

// Splits the text into runs of ordinary characters, converted together, and symbol characters,
// written as one byte each. For A, U+F0B7, B the run A is flushed at i = 1, byte 0xB7 follows, and
// B goes out after the loop: 3 bytes in a single-byte code page. The text ends at its first NUL;
// null counts as empty.
void EncodeToCodePage(int codePage, const wchar_t* text, char* buffer, size_t& capacityInCountOut,
                      Platform::Encoding encoding)
{
    const size_t capacity = capacityInCountOut;
    const bool measuring = buffer == nullptr;
    size_t position = 0;
    size_t runStart = 0;
    size_t i = 0;
    // Converts the characters from runStart up to runEnd and moves position on. The caller moves
    // runStart, and an empty run writes nothing.
    auto flushRun = [&](size_t runEnd) {
        size_t written = 0;
        if (runEnd > runStart)
            ConvertToCodePage(codePage, text + runStart, runEnd - runStart, measuring ? nullptr : buffer + position,
                              measuring ? 0 : capacity - position, written, encoding);
        position += written;
    };
    for (; text != nullptr && text[i] != 0; ++i)
    {
        const wchar_t c = text[i];
        if (c >= kFirstSymbolFontChar && c <= kLastSymbolFontChar)
        {
            // The waiting run must go out before the symbol byte to keep the bytes in text order;
            // the next run then starts behind the symbol.
            flushRun(i);
            runStart = i + 1;
            if (measuring)
                ++position;
            else if (position < capacity)
                buffer[position++] = static_cast<char>(c & 0xFF);
        }
        if (!measuring && position >= capacity)
            break; // the buffer is full: nothing more goes out
    }
    // Sends the last run, which no symbol character follows. After the break above there is no
    // room left and it is dropped.
    if (measuring || position < capacity)
        flushRun(i);
    capacityInCountOut = position;
}

void EncodeToBuffer(const Kel::String& text, char* buffer, size_t& capacityInCountOut, int codePage,
                    Platform::Encoding encoding)
{
    if (buffer == nullptr)
    {
        // Measures by GetLength and without the symbol rule, so the result can differ from the
        // bytes written later: in UTF-8, U+F0B7 measures 3 bytes but is written as 1.
        ConvertToCodePage(codePage, text.c_str(), text.GetLength(), nullptr, 0, capacityInCountOut, encoding);
        return;
    }
    EncodeToCodePage(codePage, text.c_str(), buffer, capacityInCountOut, encoding);
    // This index can equal the capacity passed in, so the buffer must be one byte larger than that
    // capacity.
    buffer[capacityInCountOut] = 0;
}

size_t EncodeToPathBuffer(const Kel::String& text, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    // Keeps one byte back for the NUL: a size of 260 leaves 259 bytes for text.
    size_t count = size - 1;
    EncodeToBuffer(text, buffer, count, kSystemCodePage);
    buffer[count] = 0;
    return count;
}

size_t EncodeToPascalString(const Kel::String& text, unsigned char* str255, int codePage)
{
    // The length byte, 254 text bytes and the NUL add up to the 256 bytes of kStr255Size, which
    // str255 must provide.
    size_t count = kPascalMaxEncoded;
    EncodeToBuffer(text, reinterpret_cast<char*>(str255 + 1), count, codePage);
    str255[0] = static_cast<unsigned char>(count);
    return count;
}

size_t EncodeToPascalStringInEncoding(const Kel::String& text, unsigned char* str255, Platform::Encoding encoding)
{
    size_t count = kPascalMaxEncoded;
    // Passing kCodePageGivenEncoding makes ResolveEncoding use the encoding argument instead of an
    // index.
    EncodeToBuffer(text, reinterpret_cast<char*>(str255 + 1), count, kCodePageGivenEncoding, encoding);
    str255[0] = static_cast<unsigned char>(count);
    return count;
}

size_t EncodeToPascalStringInEncoding(const wchar_t* text, unsigned char* str255, Platform::Encoding encoding)
{
    return EncodeToPascalStringInEncoding(Kel::String(text), str255, encoding);
}

std::vector<uint8_t> EncodeToBytes(const Kel::String& text, size_t* lengthOut, int encoding)
{
    std::vector<uint8_t> bytes;
    // The vector returned here lacks even the closing 0 byte, so its data must not be read as a C
    // string.
    if (text.IsEmpty())
        return bytes;
    const Platform::Encoding resolved =
        encoding == -1 ? Platform::kEncodingUTF8 : static_cast<Platform::Encoding>(encoding);
    const std::u16string units = ToUTF16Units(text.c_str(), text.GetLength());
    HeldString string(Platform::CreateString(units.data(), units.size()));
    size_t needed = 0;
    // First pass, without a buffer: it only finds the size needed. The second pass converts the
    // same units into a vector of that size plus one byte for the NUL.
    Platform::GetBytes(string.ref, 0, units.size(), resolved, kLossByte, nullptr, 0, &needed);
    bytes.assign(needed + 1, 0);
    if (lengthOut != nullptr)
        *lengthOut = needed;
    size_t written = 0;
    Platform::GetBytes(string.ref, 0, units.size(), resolved, kLossByte, bytes.data(), needed, &written);
    bytes[written] = 0;
    return bytes;
}

std::vector<uint8_t> EncodeToCodePage2Vector(const Kel::String& text)
{
    size_t needed = 0;
    ConvertToCodePage(kCodePageWindows932, text.c_str(), text.GetLength(), nullptr, 0, needed);
    std::vector<uint8_t> bytes(needed);
    size_t written = 0;
    ConvertToCodePage(kCodePageWindows932, text.c_str(), text.GetLength(), reinterpret_cast<char*>(bytes.data()),
                      bytes.size(), written);
    bytes.resize(written);
    // Removes a single closing 0 byte, as a text that itself ends in a NUL character would leave.
    if (!bytes.empty() && bytes.back() == 0)
        bytes.pop_back();
    return bytes;
}

Kel::String DecodeFromBytes(const void* bytes, size_t count, Platform::Encoding encoding)
{
    HeldString string(Platform::CreateStringFromBytes(static_cast<const uint8_t*>(bytes), count, encoding));
    return FromPlatformString(string.ref); // null: the bytes were refused
}

Kel::String DecodeFromPascalBytes(const unsigned char* lengthPrefixed, Platform::Encoding encoding)
{
    if (lengthPrefixed == nullptr)
        return Kel::String();
    // The first byte alone sets the count, 0 to 255; no NUL is looked for, so that many bytes must
    // follow it.
    return DecodeFromBytes(lengthPrefixed + 1, lengthPrefixed[0], encoding);
}

Kel::String StringFromSystemCText(const char* text)
{
    if (text == nullptr)
        return Kel::String();
    return DecodeFromBytes(text, std::strlen(text), Platform::SystemEncoding());
}

Kel::String StringFromCodePage2(const std::string& text)
{
    // Measured with strlen, so text behind an embedded NUL is left out even though the std::string
    // holds it.
    return DecodeFromBytes(text.c_str(), std::strlen(text.c_str()), CodePageToEncoding(kCodePageWindows932));
}

Kel::String StringFromCodePage2Range(const char* first, const char* last)
{
    if (first == nullptr || last <= first)
        return Kel::String();
    // The copy gives the range a NUL of its own, so the strlen in StringFromCodePage2 stops at
    // last at the latest.
    return StringFromCodePage2(std::string(first, last));
}

Kel::String StringFromPascalString(const unsigned char* lengthPrefixed)
{
    return DecodeFromPascalBytes(lengthPrefixed, Platform::SystemEncoding());
}

Kel::String StringFromPascalString(const unsigned char* lengthPrefixed, int codePage)
{
    return DecodeFromPascalBytes(lengthPrefixed, CodePageToEncoding(codePage));
}

AnsiString AnsiFromPascalString(const unsigned char* lengthPrefixed)
{
    if (lengthPrefixed == nullptr)
        return AnsiString();
    // The bytes are taken over as they are, with no decoding, unlike in StringFromPascalString.
    return AnsiString(reinterpret_cast<const char*>(lengthPrefixed + 1), lengthPrefixed[0]);
}

AnsiString AnsiFromPascalString(const char* lengthPrefixed)
{
    return AnsiFromPascalString(reinterpret_cast<const unsigned char*>(lengthPrefixed));
}

AnsiString AnsiFromBytes(const void* bytes, size_t count)
{
    return AnsiString(static_cast<const char*>(bytes), static_cast<ptrdiff_t>(count));
}

AnsiString AnsiFromRange(const char* first, const char* last)
{
    if (first == nullptr || last <= first)
        return AnsiString();
    // Within the range only: the text ends at its first NUL or at the range's end.
    return AnsiString(first, last - first);
}

Kel::String StringFromRange(const wchar_t* first, const wchar_t* last)
{
    if (first == nullptr || last <= first)
        return Kel::String();
    return Kel::String(first, last - first);
}

Kel::String StringFromLatin1(const char* text)
{
    std::wstring wide;
    // Without the step through unsigned char, a byte such as 0xE9 would turn negative where char
    // is signed, instead of becoming U+00E9.
    for (const char* p = text; p && *p; ++p)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return Kel::String(wide);
}

std::vector<uint8_t> RawBytesOfString(const Kel::String& text)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text.c_str());
    // Includes the terminator, in host byte order: with 4-byte characters, a text of two gives (2
    // + 1) * 4 = 12 bytes.
    return std::vector<uint8_t>(p, p + (text.GetLength() + 1) * sizeof(wchar_t));
}

std::vector<uint8_t> RawBytesOfAnsi(const AnsiString& text)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text.c_str());
    return std::vector<uint8_t>(p, p + text.GetLength() + 1);
}

void CopyAnsiBytes(const AnsiString& text, void* destination)
{
    // No NUL is copied; the destination needs room for GetLength bytes.
    if (destination != nullptr && !text.IsEmpty())
        std::memcpy(destination, text.c_str(), text.GetLength());
}

void CopyAnsiBytesLimited(const AnsiString& text, void* destination, size_t& length)
{
    // A null destination asks for the full length. Otherwise length is the room on entry and the
    // bytes copied on return, without a NUL: 5 characters with room for 3 copy 3.
    if (destination == nullptr)
    {
        length = text.GetLength();
        return;
    }
    length = std::min(length, text.GetLength());
    if (length != 0)
        std::memcpy(destination, text.c_str(), length);
}

size_t CountCharacter(const Kel::String& text, wchar_t c)
{
    const wchar_t* p = text.c_str();
    return static_cast<size_t>(std::count(p, p + text.GetLength(), c));
}

bool WideTextEquals(const wchar_t* left, const wchar_t* right)
{
    // wcscmp cannot take null, hence the substitutes; null and empty texts compare equal.
    return std::wcscmp(left != nullptr ? left : L"", right != nullptr ? right : L"") == 0;
}

void ToStr255(const Kel::String& text, unsigned char* str255)
{
    text.ToPascalString(str255);
}
void ToStr255(const AnsiString& text, unsigned char* str255)
{
    text.ToPascalString(str255);
}
void ToStr255(const char* text, unsigned char* str255)
{
    // The temporary AnsiString gives plain C text the same length handling as the AnsiString
    // overload.
    AnsiString(text).ToPascalString(str255);
}
void ToStr255(const std::string& text, unsigned char* str255)
{
    AnsiString(text).ToPascalString(str255);
}

} // namespace StringUtils
