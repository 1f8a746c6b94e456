/*
 * Implements a doubly linked list of raw pointers whose elements sit between two sentinel nodes,
 * so linking and unlinking need no null checks at the ends. The base frees only nodes; elements
 * are destroyed through the virtual DeleteItem, called once the element's node is gone. Positions
 * are found by walking from the front, so indexed access costs time in proportion to the index.
 * Sort swaps data pointers and leaves the nodes in place.
 */
#include "Utils/List.h"

#include <utility>

namespace {

void MarkFreed(ListNode* node)
{
    // Through a volatile access so the mark survives even right before the node is freed.
    *static_cast<void* volatile*>(&node->data) = reinterpret_cast<void*>(List::kFreedNodeMark);
}

} // namespace

List::List() : m_Front{nullptr, nullptr, nullptr}, m_Back{nullptr, nullptr, nullptr}, m_Count(0)
{
    ResetSentinels();
}

List::~List()
{
    // Frees nodes only: DeleteItem can no longer reach the derived class here, so an owning list
    // calls DeleteAll in its own destructor, as TList does.
    FreeAllNodes();
    MarkFreed(&m_Front);
    MarkFreed(&m_Back);
}

int List::Compare(void*, void*)
{
    return 0;
}

void List::ResetSentinels()
{
    // Frees nothing, so the nodes must already be freed or still be held by the caller, as in
    // DeleteAll.
    m_Front.prev = nullptr;
    m_Front.next = &m_Back;
    m_Back.prev = &m_Front;
    m_Back.next = nullptr;
    m_Count = 0;
}

void List::LinkBetween(ListNode* node, ListNode* prev, ListNode* next)
{
    node->prev = prev;
    node->next = next;
    prev->next = node;
    next->prev = node;
}

void List::Unlink(ListNode* node)
{
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->next = nullptr;
    node->prev = nullptr;
}

void List::FreeNode(ListNode* node)
{
    MarkFreed(node);
    delete node;
}

void List::RemoveNode(ListNode* node)
{
    Unlink(node);
    FreeNode(node);
    --m_Count;
}

void List::FreeAllNodes()
{
    ListNode* node = m_Front.next;
    while (node != &m_Back)
    {
        ListNode* next = node->next;
        FreeNode(node);
        node = next;
    }
    ResetSentinels();
}

void List::Append(void* item)
{
    LinkBetween(new ListNode{item, nullptr, nullptr}, m_Back.prev, &m_Back);
    ++m_Count;
}

void List::Prepend(void* item)
{
    LinkBetween(new ListNode{item, nullptr, nullptr}, &m_Front, m_Front.next);
    ++m_Count;
}

void List::InsertAt(void* item, int64_t index)
{
    ListNode* after = &m_Front;
    // A zero or negative index skips the loop and inserts first; stopping before m_Back makes a
    // large index append.
    for (int64_t i = 0; i < index && after->next != &m_Back; ++i)
        after = after->next;
    LinkBetween(new ListNode{item, nullptr, nullptr}, after, after->next);
    ++m_Count;
}

ListNode* List::NodeAt(int64_t index) const
{
    if (index < 0 || static_cast<uint64_t>(index) >= m_Count)
        return nullptr;
    ListNode* node = m_Front.next;
    for (int64_t i = 0; i < index; ++i)
        node = node->next;
    return node;
}

void* List::GetAt(int64_t index) const
{
    ListNode* node = NodeAt(index);
    return node == nullptr ? nullptr : node->data;
}

ListNode* List::FindNode(const void* item) const
{
    for (ListNode* node = m_Front.next; node != &m_Back; node = node->next)
        if (node->data == item)
            return node;
    return nullptr;
}

int64_t List::IndexOf(const void* item) const
{
    int64_t index = 0;
    for (const ListNode* node = m_Front.next; node != &m_Back; node = node->next, ++index)
        if (node->data == item)
            return index;
    return -1;
}

void List::Remove(void* item)
{
    ListNode* node = FindNode(item);
    if (node == nullptr)
        return;
    RemoveNode(node);
}

void List::Delete(void* item)
{
    ListNode* node = FindNode(item);
    if (node == nullptr)
        return;
    RemoveNode(node);
    DeleteItem(item);
}

void List::DeleteAt(int64_t index)
{
    ListNode* node = NodeAt(index);
    if (node == nullptr)
        return;
    // Saved first, because RemoveNode frees the node that holds the pointer.
    void* item = node->data;
    RemoveNode(node);
    DeleteItem(item);
}

void List::RemoveAll()
{
    FreeAllNodes();
}

void List::DeleteAll()
{
    // Detached first, so an element's destructor never sees a half-emptied list.
    ListNode* node = m_Front.next;
    ResetSentinels();
    // The detached chain still ends at m_Back, because ResetSentinels changes only the sentinels'
    // own links.
    while (node != &m_Back)
    {
        ListNode* next = node->next;
        void* item = node->data;
        FreeNode(node);
        DeleteItem(item);
        node = next;
    }
}

void List::Sort()
{
    if (m_Count > 1)
        QuickSort(0, static_cast<int>(m_Count) - 1);
}

void List::QuickSort(int first, int last)
{
    // Recurses into the left part and loops on the right. For 3, 1, 2 the pivot is 1: j stops at
    // index 1, the swap gives 1, 3, 2, and the next pass starts at i = 1 and orders 3 and 2.
    while (first < last)
    {
        ListNode* pivotNode = NodeAt((first + last) / 2);
        void* pivot = pivotNode == nullptr ? nullptr : pivotNode->data;
        int i = first;
        int j = last;
        do
        {
            // Both scans stop at elements equal to the pivot; the steps after the swap then move i
            // and j on, so the loop ends even when Compare finds everything equal.
            while (i < last && Compare(GetAt(i), pivot) < 0)
                ++i;
            while (j > first && Compare(GetAt(j), pivot) > 0)
                --j;
            if (i <= j)
            {
                ListNode* a = NodeAt(i);
                ListNode* b = NodeAt(j);
                if (a != nullptr && b != nullptr)
                    std::swap(a->data, b->data);
                ++i;
                --j;
            }
        } while (i <= j);
        if (first < j)
            QuickSort(first, j);
        first = i;
    }
}
