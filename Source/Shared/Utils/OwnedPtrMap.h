// Ordered maps from keys to object pointers. _PtrMap owns its values when Owns is
// true: storing over a present key, erasing, clearing and destroying delete them.
#pragma once

#include "Utils/NonCopyable.h"

#include <cstddef>
#include <functional>
#include <map>

template <typename K, typename V, bool Owns, typename Compare = std::less<K>>
class _PtrMap
{
public:
    using Map = std::map<K, V*, Compare>;
    using const_iterator = typename Map::const_iterator;

    _PtrMap() = default;
    ~_PtrMap() { Clear(); }

    // Stores the value under the key; a value already there is deleted first (owning maps).
    void Set(const K& key, V* value)
    {
        auto found = m_Map.find(key);
        if (found == m_Map.end())
        {
            m_Map.emplace(key, value);
            return;
        }
        if (found->second == value)
            return;
        V* old = found->second;
        found->second = value;
        if (Owns)
            delete old;
    }

    // The value under the key, or null.
    V* Find(const K& key) const
    {
        auto found = m_Map.find(key);
        return found == m_Map.end() ? nullptr : found->second;
    }

    bool Contains(const K& key) const { return m_Map.find(key) != m_Map.end(); }

    // Removes the key; an owning map deletes its value. Returns false when absent.
    bool Erase(const K& key)
    {
        auto found = m_Map.find(key);
        if (found == m_Map.end())
            return false;
        V* value = found->second;
        m_Map.erase(found);
        if (Owns)
            delete value;
        return true;
    }

    // Deletes every value in key order (owning maps; null values are skipped), then empties the map.
    void Clear()
    {
        if (Owns)
            for (auto& entry : m_Map)
                if (entry.second != nullptr)
                {
                    delete entry.second;
                    entry.second = nullptr;
                }
        m_Map.clear();
    }

    size_t GetCount() const { return m_Map.size(); }
    bool IsEmpty() const { return m_Map.empty(); }
    const_iterator begin() const { return m_Map.begin(); }
    const_iterator end() const { return m_Map.end(); }

private:
    Map m_Map;
};

template <typename K, typename V, typename Compare = std::less<K>>
class OwnedPtrMap : public _PtrMap<K, V, true, Compare>, private NonCopyable
{
};
