/*
 * Chains caller-supplied elements behind a built-in head, so that the first element has a
 * predecessor like the others and needs no special case when links change. A pointer to the last
 * element lets appending skip the walk; it points at the head while the list is empty. The chain,
 * that pointer and the count must be kept in step by every change. An element has a single link,
 * so it can be in only one list at a time.
 */
#include "Utils/IList.h"

IList::IList() : m_Last(&m_Head), m_Count(0)
{
}

// Leaves the elements alone; destroying them is up to TIList or the caller.
IList::~IList()
{
}

void IList::Append(IListElement* element)
{
    if (element == nullptr)
        return;
    // In an empty list m_Last is the head, so this also sets the first element.
    m_Last->next = element;
    m_Last = element;
    ++m_Count;
}

void IList::Prepend(IListElement* element)
{
    if (element == nullptr)
        return;
    element->next = m_Head.next;
    m_Head.next = element;
    if (m_Last == &m_Head)
        m_Last = element;
    ++m_Count;
}

void IList::InsertAt(IListElement* element, size_t index)
{
    if (element == nullptr)
        return;
    if (index > m_Count)
        index = m_Count;
    IListElement* after = &m_Head;
    // Stops at the element before the new place: index 0 stays on the head, index 2 ends on the
    // second element.
    for (size_t i = 0; i < index && after->next != nullptr; ++i)
        after = after->next;
    element->next = after->next;
    after->next = element;
    if (after == m_Last)
        m_Last = element;
    ++m_Count;
}

// The caller must pass the direct predecessor. Clearing the link lets the element be appended
// again, and when the only element goes, m_Last falls back to the head.
void IList::Unlink(IListElement* previous, IListElement* element)
{
    previous->next = element->next;
    element->next = nullptr;
    if (m_Last == element)
        m_Last = previous;
    --m_Count;
}

void IList::Remove(IListElement* element)
{
    if (element == nullptr)
        return;
    for (IListElement* previous = &m_Head; previous->next != nullptr; previous = previous->next)
        if (previous->next == element)
        {
            Unlink(previous, element);
            return;
        }
}

void IList::Delete(IListElement* element)
{
    // An element that is not in this list is not destroyed, as it may belong to another.
    if (element == nullptr || !Contains(element))
        return;
    Remove(element);
    delete element;
}

void IList::RemoveAll()
{
    IListElement* element = m_Head.next;
    while (element != nullptr)
    {
        IListElement* next = element->next;
        // Each link is cleared, not just the head's, because the elements live on and Append needs
        // a null link.
        element->next = nullptr;
        element = next;
    }
    m_Head.next = nullptr;
    m_Last = &m_Head;
    m_Count = 0;
}

void IList::DeleteAll()
{
    // Detached first, so element destructors never see a half-destroyed list.
    IListElement* element = m_Head.next;
    m_Head.next = nullptr;
    m_Count = 0;
    m_Last = &m_Head;
    while (element != nullptr)
    {
        IListElement* next = element->next;
        delete element;
        element = next;
    }
}

IListElement* IList::GetAt(size_t index) const
{
    IListElement* element = m_Head.next;
    for (size_t i = 0; i < index && element != nullptr; ++i)
        element = element->next;
    return element;
}

bool IList::Contains(const IListElement* element) const
{
    for (const IListElement* e = m_Head.next; e != nullptr; e = e->next)
        if (e == element)
            return true;
    return false;
}

size_t IList::IndexOf(const IListElement* element) const
{
    size_t index = 0;
    for (const IListElement* e = m_Head.next; e != nullptr; e = e->next, ++index)
        if (e == element)
            return index;
    return index;
}

size_t IList::CountElements() const
{
    size_t n = 0;
    for (const IListElement* e = m_Head.next; e != nullptr; e = e->next)
        ++n;
    return n;
}

void IList::TakeOver(IList& other)
{
    // Without this test, a list taking over itself would destroy its own elements.
    if (&other == this)
        return;
    DeleteAll();
    // An empty list's m_Last points at its own head, so copying it would leave this list appending
    // to the other one.
    if (other.m_Head.next == nullptr)
        return;
    m_Head.next = other.m_Head.next;
    m_Last = other.m_Last;
    m_Count = other.m_Count;
    other.m_Head.next = nullptr;
    other.m_Last = &other.m_Head;
    other.m_Count = 0;
}
