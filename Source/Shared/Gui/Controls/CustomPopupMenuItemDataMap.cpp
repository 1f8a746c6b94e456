/*
 * Links menu actions to application data and handlers through a number stored in the action. Add
 * hands out that number, Find reads it back from a marked action and searches the entries, and
 * Invoke and GetData build on Find. Removal deletes the data along with the entry.
 */
#include "Gui/Controls/CustomPopupMenuItemDataMap.h"

#include "Gui/Controls/CustomPopupMenuItem.h"

#include <QAction>
#include <QString>
#include <algorithm>

const QString& GetCustomPopupMenuItemMarker()
{
    static const QString marker = QStringLiteral("<custom>");
    return marker;
}

bool IsCustomPopupMenuItem(const QAction* action)
{
    return action && action->objectName() == GetCustomPopupMenuItemMarker();
}

unsigned GetCustomPopupMenuItemKey(const QAction* action)
{
    return IsCustomPopupMenuItem(action) ? action->data().toUInt() : 0;
}

CustomPopupMenuItemDataMap::~CustomPopupMenuItemDataMap()
{
    for (Entry& entry : m_Entries)
        delete entry.m_Data;
}

unsigned CustomPopupMenuItemDataMap::Add(CustomPopupMenuItemData* data, CustomPopupMenuItemHandler* handler)
{
    // The counter rises before use, so the first key is 1 and 0 stays free to mean no entry.
    m_Entries.push_back(Entry{data, handler, ++m_LastKey});
    return m_LastKey;
}

const CustomPopupMenuItemDataMap::Entry* CustomPopupMenuItemDataMap::Find(const QAction* action) const
{
    const unsigned key = GetCustomPopupMenuItemKey(action);
    if (key == 0)
        return nullptr;
    for (const Entry& entry : m_Entries)
        if (entry.m_Key == key)
            return &entry;
    return nullptr;
}

bool CustomPopupMenuItemDataMap::Invoke(const QAction* action) const
{
    const Entry* entry = Find(action);
    if (!entry || !entry->m_Handler)
        return false;
    // The entry is not read after the call, so a handler may add or remove entries without leaving
    // a stale pointer in use here.
    entry->m_Handler->OnCustomItem(entry->m_Data);
    return true;
}

CustomPopupMenuItemData* CustomPopupMenuItemDataMap::GetData(const QAction* action) const
{
    const Entry* entry = Find(action);
    return entry ? entry->m_Data : nullptr;
}

void CustomPopupMenuItemDataMap::GetDataOfKind(int kind, std::vector<CustomPopupMenuItemData*>& out) const
{
    for (const Entry& entry : m_Entries)
        if (kind == -1 || (entry.m_Data && entry.m_Data->GetKind() == kind))
            out.push_back(entry.m_Data);
}

bool CustomPopupMenuItemDataMap::RemoveKey(unsigned key)
{
    auto found = std::find_if(m_Entries.begin(), m_Entries.end(), [key](const Entry& e) { return e.m_Key == key; });
    if (found == m_Entries.end())
        return false;
    // The entry holds a plain pointer, so erasing it alone would leak the data.
    delete found->m_Data;
    m_Entries.erase(found);
    return true;
}

int CustomPopupMenuItemDataMap::RemoveKind(int kind)
{
    int removed = 0;
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
    {
        if (it->m_Data && it->m_Data->GetKind() == kind)
        {
            delete it->m_Data;
            // Erasing invalidates the iterator, so the loop goes on from the one returned. Here -1
            // is compared like any other kind and does not mean all.
            it = m_Entries.erase(it);
            ++removed;
        }
        else
            ++it;
    }
    return removed;
}
