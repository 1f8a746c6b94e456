/*
 * Implements the string as one counted reference to shared text, leaving the text work to
 * StringOps and the representation type. Operations that make new text wrap the representation
 * they get back, and appending swaps it in and releases the old one. Every string holds a
 * reference at all times, even when empty, which is why m_Rep is used without null checks.
 */
#include "Utils/KelString.h"

#include <cwchar>
#include <utility>

namespace Kel {

void String::Init(const wchar_t* text, ptrdiff_t count)
{
    m_Rep = Rep::Make(text, count);
}

// Takes over the caller's reference without adding one, so a shared representation needs its
// AddRef before it is passed in.
void String::Take(Rep* owned)
{
    Rep* old = m_Rep;
    m_Rep = owned;
    FreeRep(old);
}

String::String()
{
    Init(nullptr, 0);
}
String::String(const wchar_t* text)
{
    Init(text, -1);
}
String::String(const wchar_t* text, ptrdiff_t count)
{
    Init(text, count);
}
String::String(const std::wstring& text)
{
    Init(text.data(), static_cast<ptrdiff_t>(text.size()));
}
String::String(wchar_t c, size_t count) : m_Rep(StringOps::Repeat(c, count))
{
}

String::String(const String& other) : m_Rep(other.m_Rep)
{
    m_Rep->AddRef();
}

String::String(String&& other) noexcept : m_Rep(other.m_Rep)
{
    // A moved-from string still points somewhere: at the empty representation.
    other.m_Rep = Rep::Empty();
    other.m_Rep->AddRef();
}

String::~String()
{
    FreeRep(m_Rep);
}

String& String::operator=(const String& other)
{
    other.m_Rep->AddRef(); // first, so self-assignment is safe
    Take(other.m_Rep);
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    // The source ends up with this string's former text, not an empty one, and releases it when it
    // is destroyed or assigned again.
    std::swap(m_Rep, other.m_Rep);
    return *this;
}

String String::AdoptBuffer(wchar_t* buffer)
{
    return String(Rep::Adopt(buffer));
}

const String& String::GetEmptyString()
{
    static const String empty;
    return empty;
}

String& String::operator+=(const String& other)
{
    // The new text is built before Take releases the old one, so appending a string to itself
    // still reads live data.
    Take(StringOps::Concat(m_Rep, other.m_Rep->data, static_cast<size_t>(other.m_Rep->length)));
    return *this;
}

String& String::operator+=(const wchar_t* text)
{
    // Null appends nothing, because the temporary string made from it is empty.
    return *this += String(text);
}

String& String::operator+=(wchar_t c)
{
    Take(StringOps::Concat(m_Rep, &c, 1));
    return *this;
}

int String::Find(wchar_t c) const
{
    return StringOps::Find(m_Rep, c, 0);
}

int String::Find(wchar_t c, size_t start) const
{
    // A start equal to the length is refused as well, so in "abc" a search for NUL from 3 gives
    // -1, although the search without a start finds the terminator at 3.
    if (start >= GetLength())
        return -1;
    return StringOps::Find(m_Rep, c, start);
}

int String::Find(const String& text) const
{
    return StringOps::FindText(m_Rep, text.m_Rep->data, text.GetLength());
}

int String::ReverseFind(wchar_t c) const
{
    return StringOps::ReverseFind(m_Rep, c);
}

String String::SubString(size_t start, size_t count) const
{
    return String(StringOps::SubString(m_Rep, start, count));
}

bool String::operator!=(const String& other) const
{
    return !StringOps::Equal(m_Rep, other.m_Rep);
}

String String::RemoveAll(wchar_t c) const
{
    return String(StringOps::RemoveAll(m_Rep, c));
}

String String::ReplaceChar(wchar_t from, wchar_t to) const
{
    return String(StringOps::ReplaceChar(m_Rep, from, to));
}

String operator+(const String& left, const String& right)
{
    return String(StringOps::Concat(left.m_Rep, right.m_Rep->data, right.GetLength()));
}

String operator+(const String& left, const wchar_t* right)
{
    // Tested first because std::wcslen must not be given null.
    if (right == nullptr)
        return left;
    return String(StringOps::Concat(left.m_Rep, right, std::wcslen(right)));
}

String operator+(const wchar_t* left, const String& right)
{
    // This overload is not a friend and cannot reach the representations, so it goes through the
    // public constructor and append; a null left side counts as empty.
    String result(left);
    result += right;
    return result;
}

} // namespace Kel
