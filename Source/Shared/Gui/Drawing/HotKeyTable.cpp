/*
 * Stores copies of hot keys per command id and answers lookups by scanning the lists in id order.
 * Nothing stops two commands from holding equal hot keys, so FindCommand reports the first match
 * and GetCommandsForHotKey collects them all.
 */
#include "Gui/Drawing/HotKeyTable.h"

#include <algorithm>

void HotKeyTable::AddHotKey(const HotKeyCode& hotKey, int id)
{
    m_HotKeys[id].push_back(hotKey);
}

bool HotKeyTable::RemoveHotKey(const HotKeyCode& hotKey, int id)
{
    const auto entry = m_HotKeys.find(id);
    if (entry == m_HotKeys.end())
        return false;
    std::vector<HotKeyCode>& list = entry->second;
    // The stored hot key must stay on the left, as in HoldsHotKey: Equals is not symmetric for Mac
    // keypad keys, and swapping the sides would change which entry matches.
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const HotKeyCode& stored) { return stored.Equals(hotKey); });
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

bool HotKeyTable::GetFirstHotKey(int id, HotKeyCode& out) const
{
    const auto entry = m_HotKeys.find(id);
    if (entry == m_HotKeys.end() || entry->second.empty())
        return false;
    out = entry->second.front();
    return true;
}

int HotKeyTable::FindCommand(const HotKeyCode& hotKey) const
{
    for (const auto& entry : m_HotKeys)
        if (HoldsHotKey(entry.second, hotKey))
            return entry.first;
    // An id of -1 in the table could not be told from this result.
    return -1;
}

std::vector<int> HotKeyTable::GetCommandsForHotKey(const HotKeyCode& hotKey) const
{
    std::vector<int> ids;
    for (const auto& entry : m_HotKeys)
        if (HoldsHotKey(entry.second, hotKey))
            ids.push_back(entry.first);
    return ids;
}

void HotKeyTable::GetAllHotKeys(std::vector<HotKeyCode*>& out)
{
    for (auto& entry : m_HotKeys)
        for (HotKeyCode& hotKey : entry.second)
            out.push_back(&hotKey);
}

bool HotKeyTable::VisitHotKeys(HotKeyCode& scratch, HotKeyVisitor& visitor) const
{
    const int id = visitor.GetCommandId();
    const auto entry = m_HotKeys.find(id);
    if (entry == m_HotKeys.end())
        return false;
    // The visitor must not add or remove hot keys of this command during the visit, since that
    // would invalidate the loop's iterators.
    for (const HotKeyCode& hotKey : entry->second)
    {
        // The visitor sees a copy, and scratch still holds the last hot key visited after the
        // return.
        scratch = hotKey;
        if (visitor.VisitHotKey(id, scratch))
            return true;
    }
    return false;
}

bool HotKeyTable::HoldsHotKey(const std::vector<HotKeyCode>& list, const HotKeyCode& hotKey)
{
    return std::any_of(list.begin(), list.end(), [&](const HotKeyCode& stored) { return stored.Equals(hotKey); });
}
