/*
 * Keeps the callback bridge and the item-to-pointer map of a list box.
 */
#include "Gui/Controls/ListBoxImp.h"

#include <QListWidget>
#include <functional>

void ListBoxImp::Connect(ListBoxCallback* callback, QListWidget* list)
{
    // The old bridge goes first, so no signal is reported through two bridges.
    m_Bridge.Reset(nullptr);
    if (callback != nullptr && list != nullptr)
        m_Bridge.Reset(new ListboxCallbackQObject(m_Control, list, callback));
}

void* ListBoxImp::GetPointer(QListWidgetItem* item) const
{
    const auto at = m_Pointers.find(item);
    return at != m_Pointers.end() ? at->second : nullptr;
}

int ListBoxImp::FindPointer(void* pointer, const QListWidget* list) const
{
    int found = -1;
    for (int row = 0; row < list->count(); ++row)
    {
        QListWidgetItem* item = list->item(row);
        // find adds no entry, so a search for null matches only items that had null attached
        // explicitly.
        const auto at = m_Pointers.find(item);
        // std::less orders unrelated pointers reliably, which a plain < does not promise.
        if (at != m_Pointers.end() && at->second == pointer &&
            (found < 0 || std::less<QListWidgetItem*>()(item, list->item(found))))
            found = row;
    }
    return found;
}
