// RowIdIndex: row id -> position in a list of row ids, for ids of any value, the first
// position given for an id kept. Open addressing in one array, so an index of 100,000
// rows is built without an allocation per row and freed at once. Not thread-safe.
#pragma once

#include <cstddef>
#include <vector>

class RowIdIndex
{
public:
    // Keeps the position already held for the id.
    void Insert(int id, int position);
    // The position held for the id; -1 when none.
    int Find(int id) const;
    // Empties the index, keeping its room.
    void Clear();
    // Empties it and frees its room.
    void Release();
    // Makes room for that many ids without growing.
    void Reserve(size_t count);

private:
    struct Slot
    {
        int m_Id;
        int m_Position; // -1: empty
    };
    size_t Home(int id) const;
    void Rehash(size_t slotCount);

    std::vector<Slot> m_Slots;
    size_t m_Count = 0;
    unsigned m_Shift = 64;
};
