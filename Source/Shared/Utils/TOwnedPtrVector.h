// A vector that owns its elements; clearing, erasing or destroying it deletes them
// through a TDeleterHelper of the element type.
#pragma once

#include "Utils/TDeleterHelper.h"

#include <cstddef>
#include <vector>

template <typename T>
class TOwnedPtrVector
{
public:
    TOwnedPtrVector() = default;
    ~TOwnedPtrVector() { Clear(); }

    TOwnedPtrVector(const TOwnedPtrVector&) = delete;
    TOwnedPtrVector& operator=(const TOwnedPtrVector&) = delete;

    // The vector takes ownership of the object.
    void Append(T* object)
    {
        m_Items.push_back(object);
        m_Count = m_Items.size();
    }

    size_t GetCount() const { return m_Count; }
    T* GetAt(size_t index) const { return m_Items[index]; }

    // Deletes the element at the index and closes the gap; out of range does nothing.
    void Erase(size_t index)
    {
        if (index >= m_Count)
            return;
        T* object = m_Items[index];
        m_Items.erase(m_Items.begin() + static_cast<std::ptrdiff_t>(index));
        m_Count = m_Items.size();
        DeleteThroughHolder(object);
    }

    // Deletes every element, first to last; the storage is kept for refilling.
    void Clear()
    {
        for (T* object : m_Items)
            DeleteThroughHolder(object);
        m_Items.clear();
        m_Count = 0;
    }

private:
    static void DeleteThroughHolder(T* object) { delete new TDeleterHelper<T>(object); }

    std::vector<T*> m_Items;
    size_t m_Count = 0;
};
