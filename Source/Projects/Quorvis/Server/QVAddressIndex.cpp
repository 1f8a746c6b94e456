#include "Projects/Quorvis/Server/QVAddressIndex.h"

namespace {
// Multiplying by an odd constant near 2^64 / phi spreads keys that differ only in
// a few low or middle bits (neighbouring ports and addresses) over the table.
const uint64_t kSpreadFactor = 0x9E3779B97F4A7C15ULL;
} // namespace

size_t QVAddressIndex::Home(uint64_t key) const
{
    const uint64_t spread = key * kSpreadFactor;
    return static_cast<size_t>(spread ^ (spread >> 32)) & (m_Slots.size() - 1);
}

void QVAddressIndex::Insert(uint64_t key, QVClientInfo* record)
{
    if ((m_Count + 1) * 2 > m_Slots.size())
        Grow();
    const size_t mask = m_Slots.size() - 1;
    size_t i = Home(key);
    while (m_Slots[i].record)
        i = (i + 1) & mask;
    m_Slots[i] = {key, record};
    ++m_Count;
}

void QVAddressIndex::Erase(uint64_t key, const QVClientInfo* record)
{
    if (m_Slots.empty())
        return;
    const size_t mask = m_Slots.size() - 1;
    size_t hole = Home(key);
    while (m_Slots[hole].record && !(m_Slots[hole].key == key && m_Slots[hole].record == record))
        hole = (hole + 1) & mask;
    if (!m_Slots[hole].record)
        return;
    m_Slots[hole].record = nullptr;
    --m_Count;
    // Later slots of the run move back into the hole when their home lies at or
    // before it, so that no key's run is cut by a free slot.
    for (size_t next = (hole + 1) & mask; m_Slots[next].record; next = (next + 1) & mask)
    {
        const size_t home = Home(m_Slots[next].key);
        if (((next - home) & mask) >= ((next - hole) & mask))
        {
            m_Slots[hole] = m_Slots[next];
            m_Slots[next].record = nullptr;
            hole = next;
        }
    }
}

void QVAddressIndex::Clear()
{
    m_Slots.clear();
    m_Count = 0;
}

void QVAddressIndex::Grow()
{
    std::vector<Slot> old(m_Slots.empty() ? kFirstCapacity : 2 * m_Slots.size(), Slot{0, nullptr});
    old.swap(m_Slots);
    m_Count = 0;
    for (const Slot& slot : old)
        if (slot.record)
            Insert(slot.key, slot.record);
}
