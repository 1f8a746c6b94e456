/*
 * Cuts strings into parts and finds texts from a given position, with one template body behind the
 * narrow and wide overloads. Split treats its separator as one whole text, while Tokenize and
 * SplitAtAny cut at any single character of a set. Each of them clears parts first, and an empty
 * input leaves it empty even when empty parts are wanted.
 */
#include "Utils/StringSplit.h"

#include <cstring>
#include <cwchar>

namespace StringUtils {

namespace {

// An empty search text is found at start itself, but a start at or beyond the length gives -1 even
// then. That test comes first so that length - start cannot wrap below zero.
template <typename Str>
int FindFromImpl(const Str& text, const Str& search, size_t start)
{
    size_t length = text.GetLength();
    if (start >= length)
        return -1;
    size_t searchLength = search.GetLength();
    if (searchLength > length - start)
        return -1;
    const auto* data = text.c_str();
    const auto* wanted = search.c_str();
    for (size_t i = start; i + searchLength <= length; ++i)
    {
        size_t k = 0;
        while (k < searchLength && data[i + k] == wanted[k])
            ++k;
        if (k == searchLength)
            return static_cast<int>(i);
    }
    return -1;
}

template <typename Str>
void SplitImpl(const Str textIn, const Str separator, std::vector<Str>& parts, bool dropEmpty)
{
    // textIn and separator are copies: the caller's may live in parts.
    parts.clear();
    const Str& text = textIn;
    size_t length = text.GetLength();
    if (length == 0)
        return;
    size_t sepLength = separator.GetLength();
    if (sepLength == 0)
    {
        parts.push_back(text);
        return;
    }
    size_t start = 0;
    size_t end = 0;
    do
    {
        // With "a,b," and "," the rounds begin at 0, 2 and 4. The last one starts at the length,
        // finds nothing and adds an empty part unless dropEmpty is set, so a trailing separator
        // counts.
        int found = start < length ? FindFromImpl(text, separator, start) : -1;
        end = found < 0 ? length : static_cast<size_t>(found);
        if (end > start || !dropEmpty)
            parts.push_back(text.SubString(start, end - start));
        start = end + sepLength;
    } while (end < length);
}

size_t Span(const char* text, const char* set)
{
    return std::strcspn(text, set);
}

size_t Span(const wchar_t* text, const wchar_t* set)
{
    return std::wcscspn(text, set);
}

template <typename Str>
void TokenizeImpl(const Str textIn, const Str delimiters, std::vector<Str>& parts, bool dropEmpty)
{
    parts.clear();
    const Str& text = textIn;
    size_t length = text.GetLength();
    if (length == 0)
        return;
    size_t start = 0;
    for (;;)
    {
        // The span stops at a delimiter or at the terminator. With an empty delimiter set it
        // covers the whole text, which then becomes the single part.
        size_t partLength = Span(text.c_str() + start, delimiters.c_str());
        if (partLength > 0 || !dropEmpty)
            parts.push_back(text.SubString(start, partLength));
        if (start + partLength >= length)
            break;
        // Past the part and its one delimiter; a delimiter at the very end leaves
        // one last, empty part on the next round.
        start += partLength + 1;
    }
}

} // namespace

void Split(const AnsiString& text, const AnsiString& separator, std::vector<AnsiString>& parts, bool dropEmpty)
{
    SplitImpl<AnsiString>(text, separator, parts, dropEmpty);
}

void Split(const Kel::String& text, const Kel::String& separator, std::vector<Kel::String>& parts, bool dropEmpty)
{
    SplitImpl<Kel::String>(text, separator, parts, dropEmpty);
}

void Tokenize(const AnsiString& text, const AnsiString& delimiters, std::vector<AnsiString>& parts, bool dropEmpty)
{
    TokenizeImpl<AnsiString>(text, delimiters, parts, dropEmpty);
}

void Tokenize(const Kel::String& text, const Kel::String& delimiters, std::vector<Kel::String>& parts, bool dropEmpty)
{
    TokenizeImpl<Kel::String>(text, delimiters, parts, dropEmpty);
}

// Cuts exactly as Tokenize does, since both call TokenizeImpl; a change there alters both.
void SplitAtAny(const AnsiString& text, const AnsiString& delimiters, std::vector<AnsiString>& parts, bool dropEmpty)
{
    TokenizeImpl<AnsiString>(text, delimiters, parts, dropEmpty);
}

void SplitAtAny(const Kel::String& text, const Kel::String& delimiters, std::vector<Kel::String>& parts, bool dropEmpty)
{
    TokenizeImpl<Kel::String>(text, delimiters, parts, dropEmpty);
}

bool ListContains(const std::vector<Kel::String>& list, const Kel::String& text)
{
    for (const Kel::String& element : list)
        if (element == text)
            return true;
    return false;
}

int FindFrom(const Kel::String& text, const Kel::String& search, size_t start)
{
    return FindFromImpl(text, search, start);
}

int FindFrom(const AnsiString& text, const AnsiString& search, size_t start)
{
    return FindFromImpl(text, search, start);
}

} // namespace StringUtils

// Follows the rules of FindFrom: an empty text is found at start, unless start has reached the
// length, which gives -1.
int Kel::String::Find(const Kel::String& text, size_t start) const
{
    return StringUtils::FindFrom(*this, text, start);
}

// The character becomes a string of length 1 first, so the joining is left to the operator that
// takes a string on its left.
Kel::String operator+(wchar_t c, const Kel::String& text)
{
    return Kel::String(c, 1) + text;
}
