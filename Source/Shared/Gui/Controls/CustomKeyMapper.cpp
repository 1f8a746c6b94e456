/*
 * Translates character codes in both directions through two parallel lists, in which a key and its
 * replacement share a position. The same search serves both directions with the lists swapped.
 */
#include "Gui/Controls/CustomKeyMapper.h"

#include <algorithm>

namespace {

// The partner of code in to, when code is one of from; else code.
int Translate(const std::vector<int32_t>& from, const std::vector<int32_t>& to, int code, bool* found)
{
    const auto at = std::find(from.begin(), from.end(), code);
    if (found != nullptr)
        *found = at != from.end();
    return at != from.end() ? to[static_cast<size_t>(at - from.begin())] : code;
}

} // namespace

bool CustomKeyMapper::AddMapping(int key, int replacement)
{
    // Only keys must be unique. If 65 and 66 both map to 90, UnmapKey(90) gives 65, the pair added
    // first.
    if (key == replacement || std::find(m_Keys.begin(), m_Keys.end(), key) != m_Keys.end())
        return false;
    // Both lists grow together; Translate indexes one by a position found in the other.
    m_Keys.push_back(key);
    m_Replacements.push_back(replacement);
    return true;
}

int CustomKeyMapper::MapKey(int code, bool* found) const
{
    return Translate(m_Keys, m_Replacements, code, found);
}

int CustomKeyMapper::UnmapKey(int code, bool* found) const
{
    return Translate(m_Replacements, m_Keys, code, found);
}

bool CustomKeyMapper::operator==(const CustomKeyMapper& other) const
{
    return m_Keys == other.m_Keys && m_Replacements == other.m_Replacements;
}
