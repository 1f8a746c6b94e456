// A temporary UTF-16 copy of 32-bit characters for a platform call: one unit per
// character (its low or, with takeHigh, its high 16 bits). A single unit is kept
// inline without allocating.
#pragma once

#include <cstddef>

class UniCharBuffer
{
public:
    UniCharBuffer(const wchar_t* chars, size_t count, bool takeHigh = false);
    ~UniCharBuffer();
    UniCharBuffer(const UniCharBuffer&) = delete;
    UniCharBuffer& operator=(const UniCharBuffer&) = delete;

    const char16_t* GetUnits() const { return m_Units != nullptr ? m_Units : &m_InlineUnit; }
    bool IsInline() const { return m_Units == nullptr; }

private:
    char16_t* m_Units = nullptr;
    char16_t m_InlineUnit = 0;
};
