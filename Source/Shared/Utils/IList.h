// The intrusive singly linked list: elements derive from IListElement and carry
// their own link, so the list never allocates. TIList owns its elements.
#pragma once

#include <cstddef>

class IListElement
{
public:
    IListElement() = default;
    virtual ~IListElement() {}
    // A copy is not linked anywhere.
    IListElement(const IListElement&) : next(nullptr) {}
    IListElement& operator=(const IListElement&) { return *this; }

    IListElement* next = nullptr;
};

// The list's built-in head.
class IListHeadElement : public IListElement
{};

// A null element is ignored by Append, Prepend, InsertAt, Remove and Delete.
class IList
{
public:
    IList();
    virtual ~IList();

    IList(const IList&) = delete;
    IList& operator=(const IList&) = delete;

    void Append(IListElement* element); // element->next must be null
    void Prepend(IListElement* element);
    void InsertAt(IListElement* element, size_t index); // index past the end appends
    void Remove(IListElement* element);                 // unlinks; absent: nothing
    void Delete(IListElement* element);                 // Remove, then destroys it
    void RemoveAll();                                   // unlinks everything; elements survive
    void DeleteAll();                                   // destroys every element, first to last

    IListElement* GetAt(size_t index) const; // null past the end
    bool Contains(const IListElement* element) const;
    size_t IndexOf(const IListElement* element) const; // the element count when absent
    size_t CountElements() const;                      // by walking the chain
    void TakeOver(IList& other);                       // DeleteAll, then takes the other's chain

    size_t GetCount() const { return m_Count; }
    bool IsEmpty() const { return m_Count == 0; }
    IListElement* GetFirst() const { return m_Head.next; }
    // The last element, or the list's own head when it is empty.
    IListElement* GetLast() const { return m_Last; }
    const IListHeadElement* GetHead() const { return &m_Head; }

private:
    void Unlink(IListElement* previous, IListElement* element);

    IListHeadElement m_Head;
    IListElement* m_Last;
    size_t m_Count;
};

class IListIterator
{
public:
    explicit IListIterator(const IList& list) : m_Current(list.GetFirst()), m_List(&list) {}
    virtual ~IListIterator() {}

    // The current element, then steps on; null at the end.
    IListElement* Next()
    {
        IListElement* element = m_Current;
        if (element != nullptr)
            m_Current = element->next;
        return element;
    }
    bool IsDone() const { return m_Current == nullptr; }
    void Reset() { m_Current = m_List->GetFirst(); }

private:
    IListElement* m_Current;
    const IList* m_List;
};

// The typed, owning form: destroying the list destroys its elements.
template <typename T>
class TIList : public IList
{
public:
    TIList() = default;
    ~TIList() override { DeleteAll(); }

    T* GetAt(size_t index) const { return static_cast<T*>(IList::GetAt(index)); }
    T* GetFirst() const { return static_cast<T*>(IList::GetFirst()); }
};
