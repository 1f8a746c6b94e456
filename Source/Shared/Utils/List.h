// The doubly linked pointer list: one node per element, two sentinels inside the
// list object. TList owns its elements.
#pragma once

#include "Utils/TDeleterHelper.h"

#include <cstddef>
#include <cstdint>

struct ListNode
{
    void* data;
    ListNode* next;
    ListNode* prev;
};

class List
{
public:
    // Written into the data of every node before it is freed, so a stale node is recognisable.
    static constexpr uintptr_t kFreedNodeMark = 0xDDDD;

    List();
    virtual ~List();

    List(const List&) = delete;
    List& operator=(const List&) = delete;

    // Destroys one element.
    virtual void DeleteItem(void* item) = 0;
    // Negative, zero or positive; the base finds every pair equal.
    virtual int Compare(void* a, void* b);

    void Append(void* item);
    void Prepend(void* item);
    void InsertAt(void* item, int64_t index); // 0 = first; past the end appends
    void* GetAt(int64_t index) const;         // null out of range
    int64_t IndexOf(const void* item) const;  // -1 when absent
    bool Contains(const void* item) const { return FindNode(item) != nullptr; }
    ListNode* FindNode(const void* item) const;
    size_t GetCount() const { return m_Count; }
    bool IsEmpty() const { return m_Count == 0; }

    void Remove(void* item);      // first node holding it; the element survives
    void Delete(void* item);      // Remove, then DeleteItem
    void DeleteAt(int64_t index); // out of range: nothing
    void RemoveAll();
    void DeleteAll(); // first to last
    void Sort();      // by Compare; not stable

    const ListNode* GetFront() const { return &m_Front; }
    const ListNode* GetBack() const { return &m_Back; }

private:
    static void LinkBetween(ListNode* node, ListNode* prev, ListNode* next);
    static void Unlink(ListNode* node);
    static void FreeNode(ListNode* node);
    void RemoveNode(ListNode* node); // unlinks, frees, counts; the item stays
    void ResetSentinels();
    void FreeAllNodes();
    ListNode* NodeAt(int64_t index) const;
    void QuickSort(int first, int last);

    ListNode m_Front;
    ListNode m_Back;
    size_t m_Count;
};

class ListIterator
{
public:
    explicit ListIterator(const List& list) : m_Current(list.GetFront()->next), m_List(&list) {}
    virtual ~ListIterator() {}

    // The current element, then steps on; null (and no step) at the end.
    void* Next()
    {
        if (IsDone())
            return nullptr;
        void* data = m_Current->data;
        m_Current = m_Current->next;
        return data;
    }
    bool IsDone() const { return m_Current == m_List->GetBack(); }
    void Reset() { m_Current = m_List->GetFront()->next; }

private:
    const ListNode* m_Current;
    const List* m_List;
};

// The typed, owning list: elements are deleted through a TDeleterHelper of T.
template <typename T>
class TList : public List
{
public:
    TList() = default;
    ~TList() override { DeleteAll(); }

    void DeleteItem(void* item) override { delete new TDeleterHelper<T>(static_cast<T*>(item)); }
    T* GetAt(int64_t index) const { return static_cast<T*>(List::GetAt(index)); }
};
