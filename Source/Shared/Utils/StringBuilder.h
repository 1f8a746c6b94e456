// The wide string builder: collects characters in one growing array and makes
// one string at the end.
#pragma once

#include "Utils/KelString.h"

#include <cstdint>
#include <vector>

class StringBuilder
{
public:
    // Room for capacity characters; 100 when capacity is 0 or negative.
    explicit StringBuilder(int capacity = 0);

    // A null text does nothing.
    StringBuilder& Append(const wchar_t* text);
    StringBuilder& Append(const Kel::String& text) { return Append(text.c_str()); }
    // Adds one NUL after the text unless the last character already is one; the length stays.
    void Terminate();
    // Terminate, then the characters up to the first NUL.
    Kel::String ToString();

    int32_t GetLength() const { return m_Length; }

private:
    int32_t m_Length;
    std::vector<wchar_t> m_Characters;
};
