// The narrow string builder: collects bytes in one growing array and makes one
// string at the end, instead of a new string per appended piece.
#pragma once

#include "Utils/AnsiString.h"

#include <cstdint>
#include <vector>

class AnsiStringBuilder
{
public:
    static constexpr int kDefaultCapacity = 100;

    // Room for capacity bytes; kDefaultCapacity when capacity is 0 or negative.
    explicit AnsiStringBuilder(int capacity = 0);

    // A null text does nothing. Writes at the length, so it overwrites a terminating NUL.
    AnsiStringBuilder& Append(const char* text);
    AnsiStringBuilder& Append(const AnsiString& text) { return Append(text.c_str()); }
    // Adds one NUL after the text unless the text is non-empty and already ends in one; the length stays.
    void Terminate();
    // Terminate, then the bytes up to the first NUL.
    AnsiString ToAnsiString();

    int32_t GetLength() const { return m_Length; }

private:
    int32_t m_Length;
    std::vector<char> m_Bytes;
};
