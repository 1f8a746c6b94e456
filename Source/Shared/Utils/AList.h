// The pointer array. TAList owns its elements and deletes them with its deleter.
#pragma once

#include "Utils/Deleter.h"

#include <cstddef>

class AList
{
public:
    static constexpr size_t kDefaultGrowBy = 4;

    AList();
    // growBy 0 doubles the capacity at each growth (starting at 1).
    AList(size_t capacity, size_t growBy);
    virtual ~AList();

    AList(const AList&) = delete;
    AList& operator=(const AList&) = delete;

    // Destroys one element.
    virtual void DeleteItem(void* item) = 0;

    void Append(void* item);
    void InsertAt(void* item, size_t index); // index > count: nothing
    void Prepend(void* item) { InsertAt(item, 0); }
    void* GetAt(size_t index) const { return m_Items[index]; } // no range check
    size_t GetCount() const { return m_Count; }
    size_t GetCapacity() const { return m_Capacity; }
    size_t GetGrowBy() const { return m_GrowBy; }
    void** GetItems() const { return m_Items; }
    void** GetEnd() const { return m_Items + m_Count; }
    int IndexOf(const void* item) const; // -1 when absent
    bool Contains(const void* item) const { return IndexOf(item) >= 0; }

    void Remove(void* item);      // first occurrence; not deleted
    void Delete(void* item);      // first occurrence, deleted
    void DeleteAt(size_t index);  // index >= count: nothing
    void Empty() { m_Count = 0; } // array and entries kept
    void RemoveAll();             // frees the array; entries not deleted
    void DeleteAll();             // deletes every entry, frees the array
    void Reserve(size_t capacity);
    void TakeOver(AList& other); // DeleteAll, then takes the other's array

protected:
    void Grow();

private:
    void ShiftOut(size_t index);

    void** m_Items;
    size_t m_Capacity;
    size_t m_Count;
    size_t m_GrowBy;
};

class AListIterator
{
public:
    explicit AListIterator(const AList& list) : m_Position(0), m_List(&list) {}
    virtual ~AListIterator() {}

    // The entry at the position, then steps on; null after the last.
    void* Next() { return m_Position < m_List->GetCount() ? m_List->GetAt(m_Position++) : nullptr; }
    bool IsDone() const { return m_Position >= m_List->GetCount(); }
    void Reset() { m_Position = 0; }

private:
    size_t m_Position;
    const AList* m_List;
};

// The typed, owning array: elements are destroyed with D (Deleter or BasicDeleter).
template <typename T, typename D = BasicDeleter<T>>
class TAList : public AList
{
public:
    TAList() = default;
    TAList(size_t capacity, size_t growBy) : AList(capacity, growBy) {}
    ~TAList() override { DeleteAll(); }

    void DeleteItem(void* item) override { D()(static_cast<T*>(item)); }
    T* GetAt(size_t index) const { return static_cast<T*>(AList::GetAt(index)); }
};

// The capacity that follows `capacity` under a growth step (0 = doubling, starting at 1).
size_t GrowCapacity(size_t capacity, size_t growBy);
