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

// A text's sort key, kept beside the text by an owner that sorts many rows: its first
// characters lower-cased, while they are ASCII, packed so that integers compare them.
// Comparing two keys gives CompareLowerCaseTexts's answer without reading the texts
// whenever the packed characters decide it (different within them, or both texts whole
// in them), which spares a memory read per text and comparison.
struct LowerCaseTextKey
{
    static constexpr size_t kPackedCharacters = 16;

    // Characters 0-7 and 8-15, the first in the highest byte; 0 past the packed ones.
    uint64_t m_High = 0;
    uint64_t m_Low = 0;
    // How many characters are packed: the text's ASCII start, at most 16.
    uint8_t m_Packed = 0;
    // The whole text is packed.
    bool m_Whole = false;

    static LowerCaseTextKey Of(const Kel::String& text)
    {
        LowerCaseTextKey key;
        const wchar_t* chars = text.c_str();
        size_t i = 0;
        for (; i < kPackedCharacters; ++i)
        {
            wchar_t c = chars[i];
            if (c <= 0 || c >= 0x80)
                break;
            if (c >= L'A' && c <= L'Z')
                c += L'a' - L'A';
            const unsigned shift = 8 * (7 - i % 8);
            (i < 8 ? key.m_High : key.m_Low) |= uint64_t(c) << shift;
        }
        key.m_Packed = static_cast<uint8_t>(i);
        key.m_Whole = chars[i] == 0;
        return key;
    }
};

// CompareLowerCaseTexts (a, b), decided by the keys of the texts where they can.
inline int CompareLowerCaseTexts(const LowerCaseTextKey& keyA, const Kel::String& a, const LowerCaseTextKey& keyB,
                                 const Kel::String& b)
{
    // The first packed character where the keys differ (16: none).
    size_t at = LowerCaseTextKey::kPackedCharacters;
    uint64_t bytesA = 0, bytesB = 0;
    if (keyA.m_High != keyB.m_High)
    {
        at = static_cast<size_t>(__builtin_clzll(keyA.m_High ^ keyB.m_High)) / 8;
        bytesA = keyA.m_High;
        bytesB = keyB.m_High;
    }
    else if (keyA.m_Low != keyB.m_Low)
    {
        at = 8 + static_cast<size_t>(__builtin_clzll(keyA.m_Low ^ keyB.m_Low)) / 8;
        bytesA = keyA.m_Low;
        bytesB = keyB.m_Low;
    }
    if (at == LowerCaseTextKey::kPackedCharacters)
    {
        if (keyA.m_Whole && keyB.m_Whole)
            return 0;
        return CompareLowerCaseTexts(a, b);
    }
    // Both characters packed: they decide. One text ended there, the other goes on
    // with a packed character: the shorter comes first. Else (a character that is not
    // ASCII) the texts decide.
    if (at < keyA.m_Packed && at < keyB.m_Packed)
    {
        const unsigned shift = 8 * (7 - at % 8);
        return ((bytesA >> shift) & 0xFF) < ((bytesB >> shift) & 0xFF) ? -1 : 1;
    }
    if (at == keyA.m_Packed && keyA.m_Whole && at < keyB.m_Packed)
        return -1;
    if (at == keyB.m_Packed && keyB.m_Whole && at < keyA.m_Packed)
        return 1;
    return CompareLowerCaseTexts(a, b);
}
