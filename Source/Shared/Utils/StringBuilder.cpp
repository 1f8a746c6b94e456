/*
 * Appends texts to one growing array, where m_Length counts the text but not the NUL that
 * Terminate adds. The array can therefore be one longer than m_Length, and the next text appended
 * takes the place of that NUL.
 */
#include "Utils/StringBuilder.h"

#include <cwchar>
#include <limits>
#include <new>

namespace {
const int kDefaultCapacity = 100;
}

StringBuilder::StringBuilder(int capacity) : m_Length(0)
{
    m_Characters.reserve(static_cast<size_t>(capacity > 0 ? capacity : kDefaultCapacity));
}

StringBuilder& StringBuilder::Append(const wchar_t* text)
{
    if (!text)
        return *this;
    size_t added = std::wcslen(text);
    // Tested by subtraction before anything grows, so the int32_t length cannot overflow and a
    // refused text leaves the builder unchanged.
    if (added > static_cast<size_t>(std::numeric_limits<int32_t>::max() - m_Length))
        throw std::bad_alloc();
    m_Characters.resize(static_cast<size_t>(m_Length) + added, L'\0');
    std::wmemcpy(m_Characters.data() + m_Length, text, added);
    m_Length += static_cast<int32_t>(added);
    return *this;
}

void StringBuilder::Terminate()
{
    if (m_Length != 0 && m_Characters[static_cast<size_t>(m_Length) - 1] == L'\0')
        return;
    // Drop a terminator left by an earlier Terminate before the text grew.
    m_Characters.resize(static_cast<size_t>(m_Length));
    m_Characters.push_back(L'\0');
}

Kel::String StringBuilder::ToString()
{
    Terminate();
    return Kel::String(m_Characters.data());
}
