// The orders of cell values behind a table's default comparison, kept in the header so
// the callback interface stays header-only. Below 0: a first; 0: equal; above 0: b first.
#pragma once

#include "Utils/KelString.h"

#include <climits>
#include <cstdint>
#include <cwchar>

// a - b computed in 64 bits and held within int, so 5 against -3 is 8 and INT_MIN
// stays below 1 instead of wrapping around.
inline int CompareValuesByDifference(int a, int b)
{
    const int64_t difference = int64_t(a) - int64_t(b);
    if (difference > INT_MAX)
        return INT_MAX;
    if (difference < INT_MIN)
        return INT_MIN;
    return static_cast<int>(difference);
}

// Both texts lower-cased without locale (Kel::String::ToLower), then compared code
// point by code point; -1, 0 or 1. ASCII is lower-cased in place; the rest from the first other
// character on goes through ToLower, whose mapping does not depend on the neighbours,
// so the answer is that of lower-casing the whole texts.
inline int CompareLowerCaseTexts(const Kel::String& a, const Kel::String& b)
{
    const wchar_t* left = a.c_str();
    const wchar_t* right = b.c_str();
    size_t i = 0;
    for (;; ++i)
    {
        wchar_t l = left[i];
        wchar_t r = right[i];
        if (l < 0 || l >= 0x80 || r < 0 || r >= 0x80)
            break;
        if (l >= L'A' && l <= L'Z')
            l += L'a' - L'A';
        if (r >= L'A' && r <= L'Z')
            r += L'a' - L'A';
        if (l != r)
            return l < r ? -1 : 1;
        if (l == 0)
            return 0;
    }
    const Kel::String restLeft = a.SubString(i, a.GetLength()).ToLower();
    const Kel::String restRight = b.SubString(i, b.GetLength()).ToLower();
    const int order = std::wcscmp(restLeft.c_str(), restRight.c_str());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
