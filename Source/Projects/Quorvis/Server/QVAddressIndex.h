#pragma once

// Client records by a 64-bit key (an address and port), several records to a key
// allowed. The pairs lie in one array, found by open addressing: a lookup reads
// one or two neighbouring slots where a node-based map follows three or four
// pointers to scattered nodes, and the server looks up a sender on every
// datagram. The index does not own the records.

#include <cstddef>
#include <cstdint>
#include <vector>

class QVClientInfo;

class QVAddressIndex
{
public:
    QVAddressIndex() = default;
    QVAddressIndex(const QVAddressIndex&) = delete;
    QVAddressIndex& operator=(const QVAddressIndex&) = delete;

    // Files the record (not null) under the key; a record filed twice is there twice.
    void Insert(uint64_t key, QVClientInfo* record);
    // Takes one filing of the record under the key away; nothing when there is none.
    void Erase(uint64_t key, const QVClientInfo* record);
    // Calls visit(QVClientInfo*) for each record under the key, in no set order.
    template <typename Visit>
    void ForEach(uint64_t key, Visit visit) const;
    void Clear();
    size_t GetCount() const { return m_Count; }

private:
    struct Slot
    {
        uint64_t key;
        QVClientInfo* record; // null: the slot is free
    };
    // Slots to begin with; the table doubles before it is half full.
    static constexpr size_t kFirstCapacity = 16;

    size_t Home(uint64_t key) const;
    void Grow();

    // A power of two in size (or empty); a key's run of slots starts at its home
    // and ends at the next free slot.
    std::vector<Slot> m_Slots;
    size_t m_Count = 0;
};

template <typename Visit>
void QVAddressIndex::ForEach(uint64_t key, Visit visit) const
{
    if (m_Slots.empty())
        return;
    const size_t mask = m_Slots.size() - 1;
    for (size_t i = Home(key); m_Slots[i].record; i = (i + 1) & mask)
        if (m_Slots[i].key == key)
            visit(m_Slots[i].record);
}
