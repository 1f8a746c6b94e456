/*
 * Turns numbers into text and back, converts between wide and narrow strings, splits text, and
 * calls the C library's file functions with wide paths. The narrow and wide overloads of searching
 * and splitting share templates, so a change of their rules reaches both. The file calls first
 * pass their texts through one encoder, which refuses a text that would not arrive unchanged and
 * leaves the reason in errno, so callers can treat that like a failure of the system call itself.
 */
#include "Utils/StdStringFunctions.h"

#include "Utils/AnsiString.h"
#include "Utils/PlatformStrings.h"

#include <cerrno>
#include <cstdlib>
#include <cwchar>

namespace {

constexpr size_t kWideNumberBuffer = 100;
constexpr size_t kPathBufferSize = 255; // at most 254 bytes of path and a NUL
constexpr size_t kModeBufferSize = 10;

// snprintf returns the length the whole text needs, so n may serve as a length only while it is
// below the buffer's 100. The integer formats used here need at most 20 characters, as in
// -9223372036854775808.
template <typename... Args>
std::string FormatNarrow(const char* format, Args... args)
{
    char buffer[kWideNumberBuffer];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

template <typename... Args>
std::wstring FormatWide(const wchar_t* format, Args... args)
{
    wchar_t buffer[kWideNumberBuffer];
    // swprintf takes the buffer size in characters, not bytes, and returns a negative value when
    // the text does not fit, which gives an empty string here.
    const int n = std::swprintf(buffer, kWideNumberBuffer, format, args...);
    return n > 0 ? std::wstring(buffer, static_cast<size_t>(n)) : std::wstring();
}

// Turns npos into the text's length, so the result can be used directly as an end index by
// TokenizeImpl.
template <typename Text>
size_t FindFirstOfImpl(const Text& text, const Text& set, size_t start)
{
    if (start >= text.size())
        return text.size();
    const size_t found = text.find_first_of(set, start);
    return found == Text::npos ? text.size() : found;
}

template <typename Text>
void TokenizeImpl(const Text& text, const Text& delimiters, std::vector<Text>& out, bool dropEmpty)
{
    // The output is emptied before the text is read, so neither the text nor the delimiters may be
    // an element of out.
    out.clear();
    if (text.empty())
        return;
    size_t p = 0;
    for (;;)
    {
        // In "a,,b" split at "," the parts end at 1, 2 and 4, which gives "a", "" and "b", or "a"
        // and "b" with dropEmpty. In "a," the second round starts at the length 2 and adds one
        // last empty part.
        const size_t end = FindFirstOfImpl(text, delimiters, p);
        if (end > p || !dropEmpty)
            out.push_back(text.substr(p, end - p));
        if (end >= text.size())
            return;
        p = end + 1;
    }
}

// The text in UTF-8 into buffer (size bytes with the NUL); false (errno set) when it
// does not fit whole or cannot be encoded exactly.
bool EncodePathArgument(const wchar_t* text, char* buffer, size_t size)
{
    if (text == nullptr)
    {
        errno = EINVAL;
        return false;
    }
    const Kel::String wide(text);
    size_t needed = 0;
    // The null buffer makes this a measuring call: only the number of bytes is wanted.
    StringUtils::EncodeToBuffer(wide, nullptr, needed, StringUtils::kSystemCodePage);
    // One byte is kept for the NUL: with a size of 255, a text of 254 bytes passes and one of 255
    // is refused.
    if (needed > size - 1)
    {
        errno = ENAMETOOLONG;
        return false;
    }
    StringUtils::EncodeToPathBuffer(wide, buffer, size);
    // Decoding the bytes again is the test for loss: the text passes only if it comes back equal.
    Kel::String back(buffer, StringUtils::kSystemCodePage);
    if (back != wide)
    {
        errno = EILSEQ; // a character became '?': that would name another file
        return false;
    }
    return true;
}

} // namespace

std::string StringFromInt(int value)
{
    return FormatNarrow("%d", value);
}
std::string StringFromUInt(unsigned int value)
{
    return FormatNarrow("%u", value);
}
std::string StringFromInt64(int64_t value)
{
    return FormatNarrow("%lld", static_cast<long long>(value));
}
std::string StringFromUInt64(uint64_t value)
{
    return FormatNarrow("%llu", static_cast<unsigned long long>(value));
}
std::wstring WStringFromInt(int value)
{
    return FormatWide(L"%d", value);
}
std::wstring WStringFromUInt(unsigned int value)
{
    return FormatWide(L"%u", value);
}
std::wstring WStringFromInt64(int64_t value)
{
    return FormatWide(L"%lld", static_cast<long long>(value));
}
std::wstring WStringFromUInt64(uint64_t value)
{
    return FormatWide(L"%llu", static_cast<unsigned long long>(value));
}

int IntFromString(const char* text)
{
    return text != nullptr ? std::atoi(text) : 0;
}
int64_t Int64FromString(const char* text)
{
    return text != nullptr ? std::atoll(text) : 0;
}
// strtoull accepts a minus sign and negates in the unsigned type, so "-1" reads as
// 18446744073709551615.
uint64_t UInt64FromString(const char* text)
{
    return text != nullptr ? std::strtoull(text, nullptr, 10) : 0;
}
long LongFromString(const wchar_t* text)
{
    return text != nullptr ? std::wcstol(text, nullptr, 10) : 0;
}
int64_t Int64FromString(const wchar_t* text)
{
    return text != nullptr ? std::wcstoll(text, nullptr, 10) : 0;
}
uint64_t UInt64FromString(const wchar_t* text)
{
    return text != nullptr ? std::wcstoull(text, nullptr, 10) : 0;
}

size_t FindFirstOf(const std::string& text, const std::string& set, size_t start)
{
    return FindFirstOfImpl(text, set, start);
}

size_t FindFirstOf(const std::wstring& text, const std::wstring& set, size_t start)
{
    return FindFirstOfImpl(text, set, start);
}

// The bytes go in as a C string, so the conversion ends at the first NUL.
std::wstring WStringFromString(const std::string& text, int codePage)
{
    const Kel::String wide(text.c_str(), codePage);
    return std::wstring(wide.c_str(), wide.GetLength());
}

// Encodes twice: the first call measures, the second writes. The string gets one spare byte, so
// there is an element to point at even when nothing is needed, and the final resize cuts it to the
// bytes written.
std::string StringFromWString(const std::wstring& text, int codePage)
{
    size_t needed = 0;
    StringUtils::EncodeToCodePage(codePage, text.c_str(), nullptr, needed);
    std::string bytes(needed + 1, '\0');
    size_t written = needed;
    StringUtils::EncodeToCodePage(codePage, text.c_str(), &bytes[0], written);
    bytes.resize(written);
    return bytes;
}

void Tokenize(const std::string& text, const std::string& delimiters, std::vector<std::string>& out, bool dropEmpty)
{
    TokenizeImpl(text, delimiters, out, dropEmpty);
}

void Tokenize(const std::wstring& text, const std::wstring& delimiters, std::vector<std::wstring>& out, bool dropEmpty)
{
    TokenizeImpl(text, delimiters, out, dropEmpty);
}

int RemovePath(const wchar_t* path)
{
    char bytes[kPathBufferSize];
    if (!EncodePathArgument(path, bytes, sizeof bytes))
        return -1;
    return std::remove(bytes);
}

int StatPath(const wchar_t* path, struct stat* buffer)
{
    char bytes[kPathBufferSize];
    if (!EncodePathArgument(path, bytes, sizeof bytes))
        return -1;
    return ::stat(bytes, buffer);
}

std::FILE* OpenPath(const wchar_t* path, const wchar_t* mode)
{
    char bytes[kPathBufferSize];
    char modeBytes[kModeBufferSize];
    if (!EncodePathArgument(path, bytes, sizeof bytes))
        return nullptr;
    // The mode has room for nine bytes and a NUL. A refused mode ends as EINVAL, which replaces
    // the reason the encoder set, so ENAMETOOLONG from the encoder can only mean the path.
    if (!EncodePathArgument(mode, modeBytes, sizeof modeBytes))
    {
        errno = EINVAL; // no mode is that long
        return nullptr;
    }
    return std::fopen(bytes, modeBytes);
}
