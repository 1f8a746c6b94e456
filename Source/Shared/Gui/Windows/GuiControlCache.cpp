/*
 * Maps control numbers to guarded object pointers and cleans up lazily: a dead entry stays until
 * Find meets it or it is replaced or removed.
 */
#include "Gui/Windows/GuiControlCache.h"

QObject* GuiControlCache::Find(int id)
{
    auto entry = m_Entries.find(id);
    if (entry == m_Entries.end())
        return nullptr;
    if (entry->second.isNull())
    {
        m_Entries.erase(entry);
        return nullptr;
    }
    return entry->second.data();
}

void GuiControlCache::Set(int id, QObject* object)
{
    m_Entries[id] = object;
}

void GuiControlCache::Remove(int id)
{
    m_Entries.erase(id);
}

bool GuiControlCache::FindIdOf(const QObject* object, int& id) const
{
    // Without this check null would match an entry whose object was deleted.
    if (object == nullptr)
        return false;
    for (const auto& entry : m_Entries)
        if (entry.second.data() == object)
        {
            id = entry.first;
            return true;
        }
    return false;
}
