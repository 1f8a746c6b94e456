/*
 * Keeps untyped pointers in one array that grows on demand, while a derived class supplies the
 * destruction of an element through DeleteItem. Append and InsertAt make room through Grow,
 * GrowCapacity and Reserve before they write a slot. Both ways of taking an entry out close the
 * gap through ShiftOut, so the live entries fill the slots from 0 up to the count without holes,
 * and their order is kept.
 */
#include "Utils/AList.h"

#include <algorithm>
#include <cstdint>
#include <new>

size_t GrowCapacity(size_t capacity, size_t growBy)
{
    size_t next;
    if (growBy != 0)
        next = capacity + growBy;
    else
        next = capacity == 0 ? 1 : capacity * 2;
    // An unsigned sum or double that wraps around comes out no larger than before. Passing it on
    // would make Reserve return without adding room. Normal steps from 0 are 4, 8, 12 with growBy
    // 4, and 1, 2, 4 with growBy 0.
    if (next <= capacity)
        throw std::bad_alloc();
    return next;
}

AList::AList() : m_Items(nullptr), m_Capacity(0), m_Count(0), m_GrowBy(kDefaultGrowBy)
{
}

AList::AList(size_t capacity, size_t growBy) :
    m_Items(capacity > 0 ? new void*[capacity] : nullptr),
    m_Capacity(capacity),
    m_Count(0),
    m_GrowBy(growBy)
{
}

AList::~AList()
{
    // Frees only the array. The derived part that implements DeleteItem is already gone here, so
    // an owning class has to call DeleteAll in its own destructor.
    delete[] m_Items;
}

void AList::Reserve(size_t capacity)
{
    if (m_Capacity >= capacity)
        return;
    // Allocated before the old array is freed: if new throws, the list is unchanged.
    void** items = new void*[capacity];
    std::copy(m_Items, m_Items + m_Count, items);
    delete[] m_Items;
    m_Items = items;
    m_Capacity = capacity;
}

void AList::Grow()
{
    Reserve(GrowCapacity(m_Capacity, m_GrowBy));
}

void AList::Append(void* item)
{
    if (m_Count == m_Capacity)
        Grow();
    m_Items[m_Count++] = item;
}

void AList::InsertAt(void* item, size_t index)
{
    if (index > m_Count)
        return;
    if (m_Count == m_Capacity)
        Grow();
    // Copied from the back because the ranges overlap: for A B C and index 1, C moves to slot 3,
    // then B to slot 2, which frees slot 1.
    std::copy_backward(m_Items + index, m_Items + m_Count, m_Items + m_Count + 1);
    m_Items[index] = item;
    ++m_Count;
}

int AList::IndexOf(const void* item) const
{
    for (size_t i = 0; i < m_Count; ++i)
        if (m_Items[i] == item)
            return static_cast<int>(i);
    return -1;
}

void AList::ShiftOut(size_t index)
{
    std::copy(m_Items + index + 1, m_Items + m_Count, m_Items + index);
    --m_Count;
}

void AList::Remove(void* item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        ShiftOut(static_cast<size_t>(index));
}

void AList::Delete(void* item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return;
    DeleteItem(item);
    ShiftOut(static_cast<size_t>(index));
}

void AList::DeleteAt(size_t index)
{
    if (index >= m_Count)
        return;
    DeleteItem(m_Items[index]);
    ShiftOut(index);
}

void AList::RemoveAll()
{
    delete[] m_Items;
    m_Items = nullptr;
    m_Capacity = 0;
    m_Count = 0;
}

void AList::DeleteAll()
{
    if (m_Items == nullptr)
        return;
    // Detached first, so an element's destructor never sees a half-emptied array.
    void** items = m_Items;
    const size_t count = m_Count;
    m_Items = nullptr;
    m_Capacity = 0;
    m_Count = 0;
    for (size_t i = 0; i < count; ++i)
        DeleteItem(items[i]);
    delete[] items;
}

void AList::TakeOver(AList& other)
{
    // Without this check DeleteAll would destroy the very entries about to be taken.
    if (&other == this)
        return;
    DeleteAll();
    // The growth step is not taken over; this list keeps its own.
    m_Items = other.m_Items;
    m_Count = other.m_Count;
    m_Capacity = other.m_Capacity;
    other.m_Items = nullptr;
    other.m_Count = 0;
    other.m_Capacity = 0;
}
