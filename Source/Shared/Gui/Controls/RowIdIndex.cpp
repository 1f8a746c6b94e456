#include "Gui/Controls/RowIdIndex.h"

#include <cstdint>

namespace {

// Slots of a new index; a power of two.
const size_t kFirstSlotCount = 16;
// Golden-ratio multiplier: consecutive ids land far apart.
const uint64_t kHashMultiplier = 0x9E3779B97F4A7C15ull;

} // namespace

size_t RowIdIndex::Home(int id) const
{
    return static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(id)) * kHashMultiplier) >> m_Shift);
}

void RowIdIndex::Rehash(size_t slotCount)
{
    std::vector<Slot> old;
    old.swap(m_Slots);
    m_Slots.assign(slotCount, Slot{0, -1});
    m_Shift = 64;
    for (size_t n = slotCount; n > 1; n /= 2)
        --m_Shift;
    const size_t mask = slotCount - 1;
    for (const Slot& slot : old)
    {
        if (slot.m_Position < 0)
            continue;
        size_t at = Home(slot.m_Id);
        while (m_Slots[at].m_Position >= 0)
            at = (at + 1) & mask;
        m_Slots[at] = slot;
    }
}

void RowIdIndex::Reserve(size_t count)
{
    // At most half full, so probes stay short.
    size_t slotCount = kFirstSlotCount;
    while (slotCount < 2 * count)
        slotCount *= 2;
    if (slotCount > m_Slots.size())
        Rehash(slotCount);
}

void RowIdIndex::Insert(int id, int position)
{
    Reserve(m_Count + 1);
    const size_t mask = m_Slots.size() - 1;
    size_t at = Home(id);
    while (m_Slots[at].m_Position >= 0)
    {
        if (m_Slots[at].m_Id == id)
            return;
        at = (at + 1) & mask;
    }
    m_Slots[at] = Slot{id, position};
    ++m_Count;
}

int RowIdIndex::Find(int id) const
{
    if (m_Count == 0)
        return -1;
    const size_t mask = m_Slots.size() - 1;
    for (size_t at = Home(id);; at = (at + 1) & mask)
    {
        if (m_Slots[at].m_Position < 0)
            return -1;
        if (m_Slots[at].m_Id == id)
            return m_Slots[at].m_Position;
    }
}

void RowIdIndex::Clear()
{
    // The array stays: a table sorted again needs it again, and fresh pages cost more
    // than emptying these.
    if (m_Count == 0)
        return;
    for (Slot& slot : m_Slots)
        slot.m_Position = -1;
    m_Count = 0;
}

void RowIdIndex::Release()
{
    std::vector<Slot>().swap(m_Slots);
    m_Count = 0;
    m_Shift = 64;
}
