/*
 * Drives the intrusive list, the pointer lists, the growing pointer array and the hash table
 * through sequences of calls and compares their contents with plain vectors and counts. Deletion
 * is observed, not assumed: Item logs its id from its destructor, IntList records each value it
 * deletes, and Counted moves a live counter up and down. Most expectations rest on the state left
 * by the calls above them, so adding or moving a call changes the numbers below it. Where a
 * container sits in an inner block, the check after the block covers what its destructor deletes.
 */
#include "Utils/AList.h"
#include "Utils/AnsiString.h"
#include "Utils/IList.h"
#include "Utils/KelString.h"
#include "Utils/List.h"
#include "Utils/TVHashTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// An element that carries its own link, so it can be in one list at a time. The log it writes to
// must outlive it.
struct Item : IListElement
{
    Item(std::vector<int>* log, int id) : m_Log(log), m_Id(id) {}
    ~Item() override
    {
        // A null log makes destruction silent, which suits the items that live on the stack.
        if (m_Log != nullptr)
            m_Log->push_back(m_Id);
    }
    std::vector<int>* m_Log;
    int m_Id;
};

// Walks the list from front to back. The cast is unchecked, so the list may hold nothing but
// Items.
std::vector<int> Ids(const IList& list)
{
    std::vector<int> ids;
    IListIterator it(list);
    while (IListElement* e = it.Next())
        ids.push_back(static_cast<Item*>(e)->m_Id);
    return ids;
}

// A list of ints that records deletions and orders by value.
class IntList : public List
{
public:
    // Deletes here and not in the base class: once List's own destructor runs, the DeleteItem
    // override can no longer be reached.
    ~IntList() override { DeleteAll(); }
    void DeleteItem(void* item) override
    {
        // The value has to be copied out before the int is freed.
        deleted.push_back(*static_cast<int*>(item));
        delete static_cast<int*>(item);
    }
    int Compare(void* a, void* b) override
    {
        const int x = *static_cast<int*>(a), y = *static_cast<int*>(b);
        // Comparing instead of returning x - y avoids overflow when the two values lie far apart.
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    std::vector<int> Values() const
    {
        std::vector<int> values;
        ListIterator it(*this);
        while (void* p = it.Next())
            values.push_back(*static_cast<int*>(p));
        return values;
    }
    std::vector<int> deleted;
};

// Counts its live objects through a counter owned by the test. Objects must be made with the
// constructor below: an implicit copy would lower the counter without having raised it.
struct Counted
{
    explicit Counted(int& live) : m_Live(live) { ++m_Live; }
    ~Counted() { --m_Live; }
    int& m_Live;
};

} // namespace

TEST(ContainerTests, IListLinking)
{
    Item a(nullptr, 1), b(nullptr, 2), c(nullptr, 3), d(nullptr, 4), e(nullptr, 5);
    IList list;
    // In an empty list the last position is the head itself. RemoveAll has to bring this state
    // back.
    EXPECT_EQ(list.GetLast(), list.GetHead());
    list.Append(&b);
    list.Prepend(&a);
    // A null element is ignored, which is why the count below is 5 and not 6.
    list.Append(nullptr);
    list.InsertAt(&c, 99); // beyond the end: appended and becomes last
    EXPECT_EQ(list.GetLast(), &c);
    list.Append(&d); // links after it
    // Index 1 puts e between a and b, giving 1, 5, 2, 3, 4.
    list.InsertAt(&e, 1);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 5, 2, 3, 4}));
    EXPECT_EQ(list.GetCount(), 5u);
    EXPECT_EQ(list.CountElements(), 5u);
    EXPECT_EQ(list.GetAt(2), &b);
    EXPECT_EQ(list.GetAt(5), nullptr);
    EXPECT_EQ(list.IndexOf(&d), 4u);

    Item absent(nullptr, 9);
    EXPECT_EQ(list.IndexOf(&absent), 5u); // absent: the element count
    EXPECT_FALSE(list.Contains(&absent));
    // Removing an element that is not linked changes nothing.
    list.Remove(&absent);
    list.Remove(&d);
    // Taking out the last element must move the last position back to c, or the next Append would
    // link behind d.
    EXPECT_EQ(list.GetLast(), &c);
    EXPECT_EQ(d.next, nullptr);
    list.Remove(&a);
    EXPECT_EQ(Ids(list), (std::vector<int>{5, 2, 3}));
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetLast(), list.GetHead());
    // RemoveAll also clears the links inside the elements, so none still points at a former
    // neighbour.
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(e.next, nullptr);
}

TEST(ContainerTests, IListOwnershipAndTakeOver)
{
    // Declared outside the block because the list destructors still write to it.
    std::vector<int> died;
    {
        TIList<Item> mine, theirs;
        mine.Append(new Item(&died, 1));
        Item* two = new Item(&died, 2);
        mine.Append(two);
        // Delete both unlinks and destroys, while Remove in the test above only unlinks.
        mine.Delete(two);
        EXPECT_EQ(died, std::vector<int>{2});

        theirs.Append(new Item(&died, 3));
        theirs.Append(new Item(&died, 4));
        mine.TakeOver(theirs); // this list's elements go first
        EXPECT_EQ(died, (std::vector<int>{2, 1}));
        EXPECT_EQ(Ids(mine), (std::vector<int>{3, 4}));
        EXPECT_EQ(theirs.GetCount(), 0u);
        EXPECT_EQ(theirs.GetLast(), theirs.GetHead());
        // Appending right after the takeover shows that the last position moved along with the
        // elements: 5 must follow 4.
        mine.Append(new Item(&died, 5));
        EXPECT_EQ(Ids(mine), (std::vector<int>{3, 4, 5}));

        TIList<Item> empty1, empty2;
        // With nothing to take, the last position must be the list's own head and not the head of
        // the other list.
        empty1.TakeOver(empty2);
        EXPECT_EQ(empty1.GetLast(), empty1.GetHead());
        EXPECT_EQ(empty2.GetLast(), empty2.GetHead());
    }
    // Leaving the block destroys 3, 4 and 5 in list order. Each id appears once, so the emptied
    // source list deleted nothing a second time.
    EXPECT_EQ(died, (std::vector<int>{2, 1, 3, 4, 5}));
}

TEST(ContainerTests, ListOperations)
{
    IntList list;
    int* values[5];
    // Slot i holds i * 10, so the expected values also show which pointer stands where.
    for (int i = 0; i < 5; ++i)
        values[i] = new int(i * 10);
    list.Append(values[1]);
    list.Prepend(values[0]);
    list.Append(values[3]);
    list.InsertAt(values[2], 2);
    list.InsertAt(values[4], 100); // past the end: appended
    EXPECT_EQ(list.Values(), (std::vector<int>{0, 10, 20, 30, 40}));
    EXPECT_EQ(list.GetCount(), 5u);
    EXPECT_EQ(list.IndexOf(values[0]), 0);
    int absent = 7;
    // An absent element gives -1 here, whereas IList answers with its element count.
    EXPECT_EQ(list.IndexOf(&absent), -1);
    EXPECT_FALSE(list.Contains(&absent));
    EXPECT_EQ(list.GetAt(3), values[3]);
    EXPECT_EQ(list.GetAt(5), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.FindNode(values[2])->data, values[2]);

    list.Remove(values[1]); // the element survives
    EXPECT_EQ(list.GetCount(), 4u);
    list.Delete(values[2]);
    list.DeleteAt(0);
    // An index past the end deletes nothing, so only 20 and 0 have been recorded.
    list.DeleteAt(10);
    EXPECT_EQ(list.deleted, (std::vector<int>{20, 0}));
    EXPECT_EQ(list.Values(), (std::vector<int>{30, 40}));
    list.DeleteAll();
    EXPECT_EQ(list.deleted, (std::vector<int>{20, 0, 30, 40}));
    EXPECT_EQ(list.GetCount(), 0u);
    // Front and back are fixed end nodes around the data. An empty list is the two linked to each
    // other in both directions.
    EXPECT_EQ(list.GetFront()->next, list.GetBack());
    EXPECT_EQ(list.GetBack()->prev, list.GetFront());
    // Remove handed this element back to the test, so DeleteAll did not free it.
    delete values[1];

    ListIterator it(list);
    EXPECT_TRUE(it.IsDone());
    EXPECT_EQ(it.Next(), nullptr);
}

TEST(ContainerTests, ListSort)
{
    // Covers empty, single, reversed, already sorted, repeated and negative values. Equal ints
    // look alike, so the order among equal elements is not checked.
    const std::vector<std::vector<int>> inputs = {
        {},
        {5},
        {2, 1},
        {3, 1, 2},
        {5, 4, 3, 2, 1},
        {1, 2, 3, 4, 5},
        {4, 4, 1, 4, 0, 9, 4},
        {7, -3, 12, 0, 7, 7, -8, 100, 5},
    };
    for (const std::vector<int>& input : inputs)
    {
        IntList list;
        for (int v : input)
            list.Append(new int(v));
        list.Sort();
        std::vector<int> expected = input;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(list.Values(), expected);
    }
}

TEST(ContainerTests, TListDeletesItsElements)
{
    int live = 0;
    {
        TList<Counted> list;
        list.Append(new Counted(live));
        list.Append(new Counted(live));
        list.Append(new Counted(live));
        Counted* first = list.GetAt(0);
        list.Delete(first);
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 0);
}

TEST(ContainerTests, AListGrowth)
{
    struct Case
    {
        size_t growBy;
        std::vector<size_t> capacities;
    };
    // Entry i is the capacity after i + 1 appends. A growBy of 4 or 3 adds that many slots when
    // the array is full, as in 3, 6, 9. A growBy of 0 doubles instead: 1, 2, 4, 8, 16.
    const Case cases[] = {
        {4, {4, 4, 4, 4, 8, 8, 8, 8, 12}},
        {0, {1, 2, 4, 4, 8, 8, 8, 8, 16}},
        {3, {3, 3, 3, 6, 6, 6, 9, 9, 9}},
    };
    for (const Case& c : cases)
    {
        TAList<int> list(0, c.growBy);
        // Nothing is allocated before the first append.
        EXPECT_EQ(list.GetCapacity(), 0u);
        EXPECT_EQ(list.GetItems(), nullptr);
        std::vector<size_t> seen;
        for (size_t i = 0; i < c.capacities.size(); ++i)
        {
            list.Append(new int(static_cast<int>(i)));
            seen.push_back(list.GetCapacity());
        }
        EXPECT_EQ(seen, c.capacities) << "growBy " << c.growBy;
    }
    TAList<int> defaults;
    EXPECT_EQ(defaults.GetGrowBy(), 4u);
}

TEST(ContainerTests, AListOperations)
{
    int live = 0;
    {
        TAList<Counted> list;
        Counted* a = new Counted(live);
        Counted* b = new Counted(live);
        Counted* c = new Counted(live);
        list.Append(a);
        list.InsertAt(c, 1);
        list.InsertAt(b, 1);
        // Unlike the linked lists, the array ignores an index beyond its count. Appending here
        // would hold b twice.
        list.InsertAt(b, 5); // beyond count: nothing
        Counted* d = new Counted(live);
        list.InsertAt(d, list.GetCount()); // at count: appended
        EXPECT_EQ(list.GetCount(), 4u);
        EXPECT_EQ(list.IndexOf(b), 1);
        EXPECT_EQ(list.IndexOf(d), 3);
        Counted outsider(live);
        EXPECT_EQ(list.IndexOf(&outsider), -1);
        EXPECT_FALSE(list.Contains(&outsider));
        EXPECT_EQ(list.GetEnd() - list.GetItems(), 4);

        list.Remove(a);
        // Five are alive: a, b, c, d and outsider. Remove took a out without deleting it.
        EXPECT_EQ(live, 5);
        list.Delete(b);
        list.DeleteAt(7);
        EXPECT_EQ(live, 4);
        EXPECT_EQ(list.GetAt(0), c);
        list.Prepend(a);
        EXPECT_EQ(list.GetAt(0), a);

        AListIterator it(list);
        int walked = 0;
        while (it.Next() != nullptr)
            ++walked;
        EXPECT_EQ(walked, 3);
        EXPECT_EQ(it.Next(), nullptr);

        TAList<Counted> other;
        Counted* taken = new Counted(live);
        other.Append(taken);
        // Reserve sets exactly 10 and does not round up to a multiple of the growth step of 4.
        other.Reserve(10);
        EXPECT_EQ(other.GetCapacity(), 10u);
        list.TakeOver(other); // a, c and d are deleted
        // Only taken and outsider are left. The array itself changes hands, so the capacity of 10
        // comes with it and the source is left with no storage.
        EXPECT_EQ(live, 2);
        EXPECT_EQ(list.GetCount(), 1u);
        EXPECT_EQ(list.GetCapacity(), 10u);
        EXPECT_EQ(other.GetCount(), 0u);
        EXPECT_EQ(other.GetItems(), nullptr);

        list.Empty();
        EXPECT_EQ(list.GetCapacity(), 10u);
        EXPECT_EQ(live, 2); // Empty deletes nothing
        // Empty forgot this pointer without deleting it, so the test has to.
        delete taken;
        list.Append(new Counted(live));
        list.DeleteAll();
        EXPECT_EQ(list.GetCapacity(), 0u);
        // DeleteAll frees the elements and the storage. The one still alive is outsider, which
        // dies at the end of the block.
        EXPECT_EQ(live, 1);
    }
    EXPECT_EQ(live, 0);
}

TEST(ContainerTests, TAListWithHolderDeleter)
{
    int live = 0;
    {
        TAList<Counted, Deleter<Counted>> list;
        list.Append(new Counted(live));
        list.Append(new Counted(live));
    }
    EXPECT_EQ(live, 0);
}

TEST(ContainerTests, HashTable)
{
    TVHashTable<int, int, ValueHasher<int>> table(50);
    EXPECT_EQ(table.GetBucketCount(), 50u);
    for (int key : {1, 51, 101, -7, 3}) // 1, 51 and 101 share a bucket
        table.Set(key, key * 2);
    // Setting an existing key replaces its value, so the count stays at five.
    table.Set(51, 500);
    EXPECT_EQ(table.GetCount(), 5u);
    int value = 0;
    EXPECT_TRUE(table.Lookup(51, value));
    EXPECT_EQ(value, 500);
    EXPECT_EQ(*table.Find(-7), -14);
    EXPECT_FALSE(table.Lookup(2, value));
    // 151 falls into the same bucket as 1 and 101, so the lookup has to compare keys and not just
    // find the bucket occupied.
    EXPECT_EQ(table.Find(151), nullptr);
    EXPECT_TRUE(table.Remove(51));
    EXPECT_FALSE(table.Remove(51));
    // Removing 51 must leave the other keys of its bucket reachable.
    EXPECT_EQ(*table.Find(101), 202);
    int sum = 0;
    table.ForEach([&](int, int v) { sum += v; });
    EXPECT_EQ(sum, 2 + 202 - 14 + 6);
    table.Clear();
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_FALSE(table.Contains(1));

    // String keys hash by their cached hash; equal hashes still need equal texts.
    TVHashTable<Kel::String, int, StringHasher> names(7);
    names.Set(Kel::String(L"Aa"), 1);
    names.Set(Kel::String(L"BB"), 2);
    EXPECT_EQ(*names.Find(Kel::String(L"Aa")), 1);
    EXPECT_EQ(*names.Find(Kel::String(L"BB")), 2);
    EXPECT_EQ(names.Find(Kel::String(L"CC")), nullptr);
    TVHashTable<AnsiString, AnsiString, StringHasher> narrow;
    // The literals convert to AnsiString, so narrow keys go through the same hasher as the wide
    // ones above.
    narrow.Set("PORT", "7000");
    EXPECT_EQ(*narrow.Find("PORT"), AnsiString("7000"));
}
