/*
 * Gathers text in a byte array and counts its length apart from the array's size, because a
 * terminating NUL occupies a byte but is not text. Appending can therefore go on after
 * ToAnsiString.
 */
#include "Utils/AnsiStringBuilder.h"

#include <cstring>
#include <limits>
#include <new>

AnsiStringBuilder::AnsiStringBuilder(int capacity) : m_Length(0)
{
    m_Bytes.reserve(static_cast<size_t>(capacity > 0 ? capacity : kDefaultCapacity));
}

AnsiStringBuilder& AnsiStringBuilder::Append(const char* text)
{
    if (text == nullptr)
        return *this;
    const size_t added = std::strlen(text);
    // The length is a 32-bit count: a text that would overflow it is refused before anything changes.
    if (added > static_cast<size_t>(std::numeric_limits<int32_t>::max() - m_Length))
        throw std::bad_alloc();
    // After "abc" and Terminate the array holds 4 bytes but the length is 3, so appending "de"
    // resizes to 5 and writes from index 3, over the NUL.
    const size_t at = static_cast<size_t>(m_Length);
    m_Bytes.resize(at + added);
    if (added != 0)
        std::memcpy(m_Bytes.data() + at, text, added);
    m_Length += static_cast<int32_t>(added);
    return *this;
}

void AnsiStringBuilder::Terminate()
{
    if (m_Length != 0 && !m_Bytes.empty() && m_Bytes.back() == '\0')
        return;
    m_Bytes.push_back('\0');
}

AnsiString AnsiStringBuilder::ToAnsiString()
{
    Terminate();
    return AnsiString(m_Bytes.data());
}
