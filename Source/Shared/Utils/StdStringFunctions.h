// Small functions on std::string and std::wstring: number text, null-safe parsing,
// code-page conversion, searching, splitting and joining; and the C-library file
// calls that take a wide path.
#pragma once

#include "Utils/KelString.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

std::string StringFromInt(int value);
std::string StringFromUInt(unsigned int value);
std::string StringFromInt64(int64_t value);
std::string StringFromUInt64(uint64_t value);
std::wstring WStringFromInt(int value);
std::wstring WStringFromUInt(unsigned int value);
std::wstring WStringFromInt64(int64_t value);
std::wstring WStringFromUInt64(uint64_t value);

// Base 10; null or unparsable text reads as 0.
int IntFromString(const char* text);
int64_t Int64FromString(const char* text);
uint64_t UInt64FromString(const char* text);
long LongFromString(const wchar_t* text);
int64_t Int64FromString(const wchar_t* text);
uint64_t UInt64FromString(const wchar_t* text);

// The index of the first character at or after start that is in the set; the
// text's length when there is none.
size_t FindFirstOf(const std::string& text, const std::string& set, size_t start = 0);
size_t FindFirstOf(const std::wstring& text, const std::wstring& set, size_t start = 0);

// Code pages as Kel::String's conversions: -1 UTF-8, 0 Windows-1252, 1 Mac Roman, 2 Windows-932, 3 Mac Japanese.
std::wstring WStringFromString(const std::string& text, int codePage);
std::string StringFromWString(const std::wstring& text, int codePage);

// Parts between single delimiter characters; adjacent delimiters give empty parts
// unless dropEmpty. An empty text gives no parts.
void Tokenize(const std::string& text, const std::string& delimiters, std::vector<std::string>& out,
              bool dropEmpty = false);
void Tokenize(const std::wstring& text, const std::wstring& delimiters, std::vector<std::wstring>& out,
              bool dropEmpty = false);

namespace StringUtils {
// The elements with the separator between neighbours; an empty range gives "".
// Works for Kel::String, AnsiString and the standard strings.
template <typename Iterator, typename Text>
Text Join(Iterator first, Iterator last, const Text& separator)
{
    Text result;
    for (Iterator it = first; it != last; ++it)
    {
        if (it != first)
            result += separator;
        result += *it;
    }
    return result;
}
} // namespace StringUtils

template <typename Iterator>
std::string Join(Iterator first, Iterator last, const std::string& separator)
{
    return StringUtils::Join(first, last, separator);
}

template <typename Iterator>
std::wstring Join(Iterator first, Iterator last, const std::wstring& separator)
{
    return StringUtils::Join(first, last, separator);
}

// The C-library calls with the path (and mode) in UTF-8. A path longer than 254
// bytes, or one that UTF-8 cannot hold exactly, is refused (ENAMETOOLONG, EILSEQ)
// rather than acted on as a different, shorter path.
int RemovePath(const wchar_t* path);
int StatPath(const wchar_t* path, struct stat* buffer);
std::FILE* OpenPath(const wchar_t* path, const wchar_t* mode);
