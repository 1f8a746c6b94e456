/*
 * Converts text between wide characters, UTF-8 bytes and UTF-16 units. Both text writers, UTF-8
 * and big-endian UTF-16, step through their input with NextCodePoint, which joins surrogate pairs
 * and swaps values that are no character for a replacement, so the encoding steps see scalar
 * values only. Decoding to wide characters runs through Decode, which collects raw wchar_t values
 * in a ByteBuffer that the string and wstring wrappers then view through CharsOf and CharCountOf.
 * A false answer from a decoder means some input was ill-formed, but the output still holds
 * everything that could be read.
 */
#include "Utils/TextEncodings.h"

#include "Platform/PlatformUnicode.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

constexpr char32_t kLastScalar = 0x10FFFF;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char32_t kHighSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateLast = 0xDFFF;
constexpr char32_t kUTF16Replacement = u'?';
constexpr int kUnitRange = 65536;
constexpr int kByteRange = 256;
constexpr wchar_t kSurrogateFirst = 0xD800;
constexpr wchar_t kSurrogateEnd = 0xDFFF;

// Narrows a size to the int32_t count that byte buffers take, throwing instead of wrapping to a
// negative count.
int32_t ToBufferCount(size_t count)
{
    if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("text too long for a byte buffer");
    return static_cast<int32_t>(count);
}

bool IsHighSurrogate(char32_t c)
{
    return c >= kHighSurrogateFirst && c < kLowSurrogateFirst;
}

bool IsLowSurrogate(char32_t c)
{
    return c >= kLowSurrogateFirst && c <= kSurrogateLast;
}

// Each surrogate carries ten bits of the value above U+10000. For D83D DE00 that is 0x10000 +
// (0x3D << 10) + 0x200 = U+1F600. The arguments must already have passed IsHighSurrogate and
// IsLowSurrogate, or the subtractions give nonsense.
char32_t JoinSurrogates(char32_t high, char32_t low)
{
    return kFirstSupplementary + ((high - kHighSurrogateFirst) << 10) + (low - kLowSurrogateFirst);
}

void AppendChar(ByteBuffer& out, char32_t c)
{
    const wchar_t wide = static_cast<wchar_t>(c);
    out.Append(&wide, sizeof wide);
}

// Appends to out without clearing it. A null data pointer reads as empty input and counts as
// clean. The result reports bad input even when replace has put a mark in its place.
bool Decode(const void* data, size_t length, ByteBuffer& out, bool replace)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    bool clean = true;
    for (size_t i = 0; bytes != nullptr && i < length;)
    {
        char32_t c = 0;
        size_t used = 0;
        if (Platform::DecodeUTF8Sequence(bytes + i, length - i, c, used))
            AppendChar(out, c);
        else
        {
            clean = false;
            if (replace)
                AppendChar(out, kReplacementCharacter);
        }
        // This is the loop's only step forward, so DecodeUTF8Sequence has to report at least one
        // byte used for a bad sequence too, or the loop would not end.
        i += used;
    }
    return clean;
}

// The decoded characters of a buffer that DecodeUTF8 filled.
const wchar_t* CharsOf(const ByteBuffer& buffer)
{
    return reinterpret_cast<const wchar_t*>(buffer.GetData());
}

size_t CharCountOf(const ByteBuffer& buffer)
{
    return static_cast<size_t>(buffer.GetLength()) / sizeof(wchar_t);
}

bool DecodeToString(const void* bytes, size_t length, Kel::String& out, bool replace)
{
    ByteBuffer buffer;
    // Called only for its exception: input above the int32_t limit is refused before any decoding,
    // and out stays untouched.
    ToBufferCount(length);
    const bool clean = Decode(bytes, length, buffer, replace);
    out = Kel::String(CharsOf(buffer), static_cast<ptrdiff_t>(CharCountOf(buffer)));
    return clean;
}

} // namespace

bool IsScalarValue(char32_t c)
{
    return c <= kLastScalar && !(c >= kHighSurrogateFirst && c <= kSurrogateLast);
}

// The caller must ensure i < count, since the first read is unchecked. Only the look at the
// following unit is bounded. For D800 0041 the result is the replacement and i moves by one, so
// the 'A' is still read next.
char32_t NextCodePoint(const wchar_t* chars, size_t count, size_t& i, char32_t replacement)
{
    const char32_t c = static_cast<char32_t>(chars[i++]);
    if (IsHighSurrogate(c) && i < count && IsLowSurrogate(static_cast<char32_t>(chars[i])))
        return JoinSurrogates(c, static_cast<char32_t>(chars[i++]));
    return IsScalarValue(c) ? c : replacement;
}

bool EncodeUTF8(const wchar_t* chars, size_t count, ByteBuffer& out)
{
    uint8_t bytes[Platform::kMaxUTF8Bytes];
    for (size_t i = 0; chars != nullptr && i < count;)
    {
        // A negative wchar_t becomes a huge char32_t and fails IsScalarValue, so the encoder below
        // gets U+FFFD for it.
        const char32_t c = NextCodePoint(chars, count, i, kReplacementCharacter);
        out.Append(bytes, static_cast<int32_t>(Platform::EncodeUTF8CodePoint(c, bytes)));
    }
    return true;
}

bool DecodeUTF8(const void* bytes, size_t length, ByteBuffer& out)
{
    return Decode(bytes, length, out, false);
}

bool DecodeUTF8Replacing(const void* bytes, size_t length, ByteBuffer& out)
{
    return Decode(bytes, length, out, true);
}

AnsiString StringToUTF8(const Kel::String& text)
{
    if (text.IsEmpty())
        return AnsiString();
    ByteBuffer buffer;
    EncodeUTF8(text.c_str(), text.GetLength(), buffer);
    // EncodeUTF8 writes no terminator, and the AnsiString below is built from a bare pointer
    // without a length.
    buffer.AppendByte('\0');
    return AnsiString(reinterpret_cast<const char*>(buffer.GetData()));
}

std::string WStringToUTF8(const std::wstring& text)
{
    ByteBuffer buffer;
    EncodeUTF8(text.data(), text.size(), buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), static_cast<size_t>(buffer.GetLength()));
}

bool AppendUTF8(const Kel::String& text, ByteBuffer& out)
{
    return EncodeUTF8(text.c_str(), text.GetLength(), out);
}

bool DecodeUTF8ToString(const void* bytes, size_t length, Kel::String& out)
{
    return DecodeToString(bytes, length, out, false);
}

bool DecodeUTF8ToStringReplacing(const void* bytes, size_t length, Kel::String& out)
{
    return DecodeToString(bytes, length, out, true);
}

bool UTF8ToString(const AnsiString& utf8, Kel::String& out)
{
    return DecodeUTF8ToString(utf8.c_str(), utf8.GetLength(), out);
}

bool UTF8ToWString(const std::string& utf8, std::wstring& out)
{
    ByteBuffer buffer;
    ToBufferCount(utf8.size());
    const bool clean = DecodeUTF8(utf8.data(), utf8.size(), buffer);
    // Assigned with an explicit count, so zero characters inside the text are kept. This happens
    // for ill-formed input as well, leaving the readable part in out.
    out.assign(CharsOf(buffer), CharCountOf(buffer));
    return clean;
}

std::string ReplaceBadUTF8(const std::string& text)
{
    static const char kReplacementUTF8[] = "\xEF\xBF\xBD";
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
    {
        char32_t c = 0;
        size_t used = 0;
        // Good sequences are copied as the original bytes, not encoded again. Each bad one becomes
        // three bytes, so the text can outgrow the reserved size: 61 FF 62 turns into the five
        // bytes 61 EF BF BD 62.
        if (Platform::DecodeUTF8Sequence(bytes + i, text.size() - i, c, used))
            out.append(text, i, used);
        else
            out += kReplacementUTF8;
        i += used;
    }
    return out;
}

Kel::String StringFromUTF16Units(const char16_t* units, size_t count)
{
    if (units == nullptr || count == 0)
        return Kel::String();
    // Joining pairs only shrinks the text, so count characters are enough for any input.
    Kel::String::Rep* rep = Kel::String::Rep::Allocate(count);
    size_t length = 0;
    for (size_t i = 0; i < count; ++i)
    {
        char32_t c = units[i];
        // A surrogate without its partner fails this test and is stored unchanged, unlike in
        // NextCodePoint, which replaces it.
        if (IsHighSurrogate(c) && i + 1 < count && IsLowSurrogate(units[i + 1]))
            c = JoinSurrogates(c, units[++i]);
        rep->data[length++] = static_cast<wchar_t>(c);
    }
    // Without any pair length equals count here, so the allocation must have room for one
    // character beyond count.
    rep->data[length] = 0;
    rep->Measure(length);
    return Kel::String::FromRep(rep);
}

Kel::String StringFromUTF16BE(const void* data, size_t byteCount)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const size_t count = bytes != nullptr ? byteCount / 2 : 0;
    std::u16string units(count, u'\0');
    for (size_t i = 0; i < count; ++i)
        units[i] = static_cast<char16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    return StringFromUTF16Units(units.data(), units.size());
}

unsigned char* StringToUTF16BE(const Kel::String& text, unsigned int& byteCount)
{
    const size_t length = text.GetLength();
    // A character needs at most two units, or four bytes, so this limit keeps byteCount from
    // overflowing.
    if (length > std::numeric_limits<unsigned int>::max() / 4)
        throw std::length_error("text too long for UTF-16");
    std::u16string units;
    units.reserve(length);
    for (size_t i = 0; i < length;)
    {
        const char32_t c = NextCodePoint(text.c_str(), length, i, kUTF16Replacement);
        if (c >= kFirstSupplementary)
        {
            // The reverse of JoinSurrogates: U+1F600 leaves 0xF600, whose upper bits 0x3D give
            // D83D and whose lower ten bits 0x200 give DE00.
            units += static_cast<char16_t>(kHighSurrogateFirst + ((c - kFirstSupplementary) >> 10));
            units += static_cast<char16_t>(kLowSurrogateFirst + ((c - kFirstSupplementary) & 0x3FF));
        }
        else
            units += static_cast<char16_t>(c);
    }
    // Empty text still yields an array to delete, one byte long, with byteCount 0.
    unsigned char* bytes = new unsigned char[units.empty() ? 1 : 2 * units.size()];
    for (size_t i = 0; i < units.size(); ++i)
    {
        bytes[2 * i] = static_cast<unsigned char>(units[i] >> 8);
        bytes[2 * i + 1] = static_cast<unsigned char>(units[i] & 0xFF);
    }
    byteCount = static_cast<unsigned int>(2 * units.size());
    return bytes;
}

void SwapBytePairs(const void* source, void* destination, size_t byteCount)
{
    const uint8_t* from = static_cast<const uint8_t*>(source);
    uint8_t* to = static_cast<uint8_t*>(destination);
    for (size_t i = 0; i + 1 < byteCount; i += 2)
    {
        // Holding the first byte in a local lets source and destination be the same buffer.
        const uint8_t first = from[i];
        to[i] = from[i + 1];
        to[i + 1] = first;
    }
}

void MakeRandomUnicodeText(unsigned int seed, wchar_t minimum, wchar_t* destination, size_t count)
{
    // Reseeds the generator that the whole process shares, so later rand() calls elsewhere are
    // affected too.
    std::srand(seed);
    const wchar_t lowest = minimum < kUnitRange ? minimum : kUnitRange - 1; // a minimum no unit reaches would never end
    for (size_t i = 0; i < count; ++i)
    {
        wchar_t c;
        do
        {
            const int first = std::rand();
            const int second = std::rand();
            // Two draws are mixed so that the second supplies the high byte: 5 and 2 give 5 + 256
            // * 2 = 517. Rejected values are drawn again, not adjusted, so the number of rand()
            // calls per character varies.
            c = static_cast<wchar_t>((static_cast<unsigned>(first) + kByteRange * static_cast<unsigned>(second)) %
                                     kUnitRange);
        } while (c < lowest || (c >= kSurrogateFirst && c <= kSurrogateEnd));
        destination[i] = c;
    }
}
