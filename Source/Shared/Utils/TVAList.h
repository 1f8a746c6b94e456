// The value array: elements stored by value in one array that grows like AList's
// (capacity + growBy, or doubling from 1 when growBy is 0) and never shrinks.
#pragma once

#include "Utils/AList.h"

#include <cstddef>
#include <memory>
#include <utility>

template <typename T>
class TVAList
{
public:
    TVAList() = default;
    TVAList(const TVAList& other) :
        m_Items(other.m_Capacity > 0 ? new T[other.m_Capacity] : nullptr),
        m_Capacity(other.m_Capacity),
        m_Count(other.m_Count),
        m_GrowBy(other.m_GrowBy)
    {
        for (size_t i = 0; i < m_Count; ++i)
            m_Items[i] = other.m_Items[i];
    }
    TVAList& operator=(const TVAList& other)
    {
        TVAList copy(other);
        Swap(copy);
        return *this;
    }
    virtual ~TVAList() { delete[] m_Items; }

    void Append(const T& value)
    {
        if (m_Count == m_Capacity)
        {
            T kept(value); // the value may live in the array about to be replaced
            Grow();
            m_Items[m_Count++] = std::move(kept);
            return;
        }
        m_Items[m_Count++] = value;
    }

    size_t GetCount() const { return m_Count; }
    // No range check: callers keep index < count.
    const T& GetAt(size_t index) const { return m_Items[index]; }
    T& GetAt(size_t index) { return m_Items[index]; }

    // Count 0; every element released, no array, capacity 0; growBy kept.
    void Clear()
    {
        T* items = m_Items;
        m_Items = nullptr;
        m_Capacity = 0;
        m_Count = 0;
        delete[] items;
    }

    size_t GetCapacity() const { return m_Capacity; }
    size_t GetGrowBy() const { return m_GrowBy; }
    void SetGrowBy(size_t growBy) { m_GrowBy = growBy; }

private:
    void Grow()
    {
        const size_t capacity = GrowCapacity(m_Capacity, m_GrowBy);
        std::unique_ptr<T[]> items(new T[capacity]);
        for (size_t i = 0; i < m_Count; ++i)
            items[i] = m_Items[i];
        delete[] m_Items;
        m_Items = items.release();
        m_Capacity = capacity;
    }

    void Swap(TVAList& other)
    {
        std::swap(m_Items, other.m_Items);
        std::swap(m_Capacity, other.m_Capacity);
        std::swap(m_Count, other.m_Count);
        std::swap(m_GrowBy, other.m_GrowBy);
    }

    T* m_Items = nullptr;
    size_t m_Capacity = 0;
    size_t m_Count = 0;
    size_t m_GrowBy = AList::kDefaultGrowBy;
};
