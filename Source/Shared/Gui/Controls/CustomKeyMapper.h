// CustomKeyMapper: typed characters that a text field shows as other characters (a
// typed key and its replacement, each key mapped at most once). Character codes are
// 32-bit code points. A value type.
#pragma once

#include <cstdint>
#include <vector>

class CustomKeyMapper
{
public:
    // False (nothing added) when the key is its own replacement or is mapped already.
    bool AddMapping(int key, int replacement);
    // The replacement of a typed key, or the code itself; found (when given) says which.
    int MapKey(int code, bool* found = nullptr) const;
    // The key whose replacement the code is, or the code itself.
    int UnmapKey(int code, bool* found = nullptr) const;
    bool IsEmpty() const { return m_Keys.empty(); }

    // The same pairs in the same order.
    bool operator==(const CustomKeyMapper& other) const;
    bool operator!=(const CustomKeyMapper& other) const { return !(*this == other); }

private:
    std::vector<int32_t> m_Keys;
    std::vector<int32_t> m_Replacements;
};
