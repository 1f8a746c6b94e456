/*
 * Implements a string as one counted pointer to a shared representation. Copying adds a reference,
 * while each operation that changes the text builds another representation and installs it with
 * Take, so other strings sharing the old one don't see the change. The pointer is never left null,
 * not even after a move, which is why the methods use it without a check.
 */
#include "Utils/AnsiString.h"

#include <cstring>
#include <utility>

using Kel::StringOps::Concat;

void AnsiString::Init(const char* text, ptrdiff_t count)
{
    m_Rep = Rep::Make(text, count);
}

// Consumes one reference the caller holds on the new representation and gives back the one held on
// the old. The old one is released last, after the member already points to its replacement.
void AnsiString::Take(Rep* owned)
{
    Rep* old = m_Rep;
    m_Rep = owned;
    FreeRep(old);
}

AnsiString::AnsiString()
{
    Init(nullptr, 0);
}
AnsiString::AnsiString(const char* text)
{
    Init(text, -1);
}
AnsiString::AnsiString(const char* text, ptrdiff_t count)
{
    Init(text, count);
}
AnsiString::AnsiString(const std::string& text)
{
    Init(text.data(), static_cast<ptrdiff_t>(text.size()));
}

AnsiString::AnsiString(const unsigned char* lengthPrefixed)
{
    // The first byte is the count, so at most 255 characters follow: the bytes 3, 'a', 'b', 'c'
    // give "abc".
    if (lengthPrefixed == nullptr)
        Init(nullptr, 0);
    else
        Init(reinterpret_cast<const char*>(lengthPrefixed + 1), lengthPrefixed[0]);
}

AnsiString::AnsiString(char c, size_t count) : m_Rep(Kel::StringOps::Repeat(c, count))
{
}

AnsiString::AnsiString(const AnsiString& other) : m_Rep(other.m_Rep)
{
    m_Rep->AddRef();
}

AnsiString::AnsiString(AnsiString&& other) noexcept : m_Rep(other.m_Rep)
{
    // A moved-from string still points somewhere: at the empty representation.
    other.m_Rep = Rep::Empty();
    other.m_Rep->AddRef();
}

AnsiString::~AnsiString()
{
    FreeRep(m_Rep);
}

AnsiString& AnsiString::operator=(const AnsiString& other)
{
    other.m_Rep->AddRef(); // first, so self-assignment is safe
    Take(other.m_Rep);
    return *this;
}

AnsiString& AnsiString::operator=(AnsiString&& other) noexcept
{
    // No count changes: the previous text passes to the other string and is released when that one
    // is destroyed or assigned.
    std::swap(m_Rep, other.m_Rep);
    return *this;
}

AnsiString AnsiString::AdoptBuffer(char* buffer)
{
    return AnsiString(Rep::Adopt(buffer));
}

const AnsiString& AnsiString::GetEmptyString()
{
    // Built on the first call and kept, so the returned reference stays valid between calls.
    static const AnsiString empty;
    return empty;
}

AnsiString& AnsiString::operator+=(const AnsiString& other)
{
    // Concat reads both texts before Take releases the old one, so appending a string to itself
    // works.
    Take(Concat(m_Rep, other.m_Rep->data, other.GetLength()));
    return *this;
}

AnsiString& AnsiString::operator+=(const char* text)
{
    // Going through a temporary string makes a null text append nothing, and copies a text that
    // points into this string's own characters before they are released.
    return *this += AnsiString(text);
}

int AnsiString::Find(char c) const
{
    return Kel::StringOps::Find(m_Rep, c, 0);
}

int AnsiString::Find(char c, size_t start) const
{
    // Also keeps the terminator out of reach when start equals the length: searching "abc" for NUL
    // from 3 gives -1.
    if (start >= GetLength())
        return -1;
    return Kel::StringOps::Find(m_Rep, c, start);
}

int AnsiString::Find(const AnsiString& text) const
{
    return Kel::StringOps::FindText(m_Rep, text.m_Rep->data, text.GetLength());
}

int AnsiString::ReverseFind(char c) const
{
    return Kel::StringOps::ReverseFind(m_Rep, c);
}

AnsiString AnsiString::SubString(size_t start, size_t count) const
{
    return AnsiString(Kel::StringOps::SubString(m_Rep, start, count));
}

bool AnsiString::operator!=(const AnsiString& other) const
{
    return !Kel::StringOps::Equal(m_Rep, other.m_Rep);
}

AnsiString operator+(const AnsiString& left, const AnsiString& right)
{
    return AnsiString(Concat(left.m_Rep, right.m_Rep->data, right.GetLength()));
}

AnsiString operator+(const AnsiString& left, const char* right)
{
    // strlen needs a real pointer, so null is handled before it.
    if (right == nullptr)
        return left;
    return AnsiString(Concat(left.m_Rep, right, std::strlen(right)));
}

AnsiString operator+(const char* left, const AnsiString& right)
{
    AnsiString result(left);
    result += right;
    return result;
}
