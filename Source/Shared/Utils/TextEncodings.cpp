#include "Utils/TextEncodings.h"

#include "Platform/PlatformUnicode.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

constexpr wchar_t kUnencodable = L'?';
constexpr uint32_t kLastScalar = 0x10FFFF;
constexpr int kUnitRange = 65536;
constexpr int kByteRange = 256;
constexpr wchar_t kSurrogateFirst = 0xD800;
constexpr wchar_t kSurrogateLast = 0xDFFF;
constexpr size_t kFourByteSequence = 4;

int32_t ToBufferCount(size_t count)
{
    if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("text too long for a byte buffer");
    return static_cast<int32_t>(count);
}

bool IsContinuation(uint8_t b)
{
    return (b & 0xC0) == 0x80;
}

void AppendChar(ByteBuffer& out, wchar_t c)
{
    out.Append(&c, sizeof c);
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

} // namespace

bool EncodeUTF8(const wchar_t* chars, size_t count, ByteBuffer& out)
{
    uint8_t bytes[Platform::kMaxUTF8Bytes];
    for (size_t i = 0; chars != nullptr && i < count; ++i)
    {
        uint32_t c = static_cast<uint32_t>(chars[i]);
        if (c > kLastScalar) // negative values too: no character
            c = static_cast<uint32_t>(kUnencodable);
        out.Append(bytes, static_cast<int32_t>(Platform::EncodeUTF8CodePoint(c, bytes)));
    }
    return true;
}

bool DecodeUTF8(const void* data, size_t length, ByteBuffer& out)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    bool clean = true;
    size_t i = 0;
    while (bytes != nullptr && i < length)
    {
        const uint8_t lead = bytes[i];
        if (lead < 0x80)
        {
            AppendChar(out, lead);
            i += 1;
        }
        else if (lead < 0xC0)
        {
            clean = false; // a continuation byte where a sequence should start
            i += 1;
        }
        else if (lead < 0xE0)
        {
            if (i + 1 < length && IsContinuation(bytes[i + 1]))
            {
                AppendChar(out, static_cast<wchar_t>(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F)));
                i += 2;
            }
            else
            {
                clean = false;
                i += 1;
            }
        }
        else if (lead < 0xF0)
        {
            if (i + 1 >= length || !IsContinuation(bytes[i + 1]))
            {
                clean = false;
                i += 1;
            }
            else if (i + 2 >= length || !IsContinuation(bytes[i + 2]))
            {
                clean = false;
                i += 2;
            }
            else
            {
                AppendChar(out, static_cast<wchar_t>(((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) |
                                                     (bytes[i + 2] & 0x3F)));
                i += 3;
            }
        }
        else
        {
            clean = false; // four-byte (and longer) sequences are never decoded
            i += length - i < kFourByteSequence ? length - i : kFourByteSequence;
        }
    }
    return clean;
}

AnsiString StringToUTF8(const Kel::String& text)
{
    if (text.IsEmpty())
        return AnsiString();
    ByteBuffer buffer;
    EncodeUTF8(text.c_str(), text.GetLength(), buffer);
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
    ByteBuffer buffer;
    ToBufferCount(length);
    const bool clean = DecodeUTF8(bytes, length, buffer);
    out = Kel::String(CharsOf(buffer), static_cast<ptrdiff_t>(CharCountOf(buffer)));
    return clean;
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
    out.assign(CharsOf(buffer), CharCountOf(buffer));
    return clean;
}

Kel::String StringFromUTF16BE(const void* data, size_t byteCount)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const size_t count = bytes != nullptr ? byteCount / 2 : 0;
    if (count == 0)
        return Kel::String();
    Kel::String::Rep* rep = Kel::String::Rep::Allocate(count);
    for (size_t i = 0; i < count; ++i)
        rep->data[i] = static_cast<wchar_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    rep->data[count] = 0;
    rep->Measure(count);
    return Kel::String::FromRep(rep);
}

unsigned char* StringToUTF16BE(const Kel::String& text, unsigned int& byteCount)
{
    const size_t length = text.GetLength();
    if (length > std::numeric_limits<unsigned int>::max() / 2)
        throw std::length_error("text too long for UTF-16");
    unsigned char* bytes = new unsigned char[length == 0 ? 1 : 2 * length];
    for (size_t i = 0; i < length; ++i)
    {
        const uint32_t c = static_cast<uint32_t>(text[i]);
        bytes[2 * i] = static_cast<unsigned char>((c >> 8) & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(c & 0xFF);
    }
    byteCount = static_cast<unsigned int>(2 * length);
    return bytes;
}

void SwapBytePairs(const void* source, void* destination, size_t byteCount)
{
    const uint8_t* from = static_cast<const uint8_t*>(source);
    uint8_t* to = static_cast<uint8_t*>(destination);
    for (size_t i = 0; i + 1 < byteCount; i += 2)
    {
        const uint8_t first = from[i];
        to[i] = from[i + 1];
        to[i + 1] = first;
    }
}

void MakeRandomUnicodeText(unsigned int seed, wchar_t minimum, wchar_t* destination, size_t count)
{
    std::srand(seed);
    const wchar_t lowest = minimum < kUnitRange ? minimum : kUnitRange - 1; // a minimum no unit reaches would never end
    for (size_t i = 0; i < count; ++i)
    {
        wchar_t c;
        do
        {
            const int first = std::rand();
            const int second = std::rand();
            c = static_cast<wchar_t>((static_cast<unsigned>(first) + kByteRange * static_cast<unsigned>(second)) %
                                     kUnitRange);
        } while (c < lowest || (c >= kSurrogateFirst && c <= kSurrogateLast));
        destination[i] = c;
    }
}
