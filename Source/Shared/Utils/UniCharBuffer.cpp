#include "Utils/UniCharBuffer.h"

#include <cstdint>

namespace {
char16_t UnitOf(wchar_t c, bool takeHigh)
{
    const uint32_t v = static_cast<uint32_t>(c);
    return static_cast<char16_t>(takeHigh ? (v >> 16) : (v & 0xFFFF));
}
} // namespace

UniCharBuffer::UniCharBuffer(const wchar_t* chars, size_t count, bool takeHigh)
{
    if (count == 1)
    {
        m_InlineUnit = UnitOf(chars[0], takeHigh);
        return;
    }
    m_Units = new char16_t[count == 0 ? 1 : count];
    for (size_t i = 0; i < count; ++i)
        m_Units[i] = UnitOf(chars[i], takeHigh);
}

UniCharBuffer::~UniCharBuffer()
{
    delete[] m_Units;
}
