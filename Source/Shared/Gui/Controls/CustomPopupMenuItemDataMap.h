// CustomPopupMenuItemDataMap: the custom items of one pop-up menu, in order of
// addition. Keys count from 1 in each map and are never reused, so a key left on an
// action never names another item. Owns every data object; the handlers are not owned.
#pragma once

#include "Utils/NonCopyable.h"

#include <vector>

class CustomPopupMenuItemData;
class CustomPopupMenuItemHandler;
class QAction;

class CustomPopupMenuItemDataMap : public NonCopyable
{
public:
    CustomPopupMenuItemDataMap() = default;
    // Deletes every data object.
    ~CustomPopupMenuItemDataMap();

    // Takes the data; the new entry's key.
    unsigned Add(CustomPopupMenuItemData* data, CustomPopupMenuItemHandler* handler);
    // Calls the handler of the action's entry; false when the action has no entry here
    // or its entry no handler.
    bool Invoke(const QAction* action) const;
    // The data of the action's entry; null for other actions.
    CustomPopupMenuItemData* GetData(const QAction* action) const;
    // Every data object in order; kind -1 keeps all, any other only that kind.
    void GetDataOfKind(int kind, std::vector<CustomPopupMenuItemData*>& out) const;
    // Deletes the entry of the key and its data; false when there is none.
    bool RemoveKey(unsigned key);
    // Deletes every entry of the kind with its data; how many went.
    int RemoveKind(int kind);

private:
    struct Entry
    {
        CustomPopupMenuItemData* m_Data;
        CustomPopupMenuItemHandler* m_Handler;
        unsigned m_Key;
    };
    const Entry* Find(const QAction* action) const;

    std::vector<Entry> m_Entries;
    unsigned m_LastKey = 0;
};
