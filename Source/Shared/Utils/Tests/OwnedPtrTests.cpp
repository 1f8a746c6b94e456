/*
 * Pins down when the owning pointer, its holder, the vector and the map delete their objects, and
 * in which order. The tracked objects append their id to a log as they die, and the tests compare
 * that log after the steps that may delete something. Inner scopes force the owners to be
 * destroyed while the log is still alive to be checked.
 */
#include "Utils/Deleter.h"
#include "Utils/OwnedPtrMap.h"
#include "Utils/TOwnedPtr.h"
#include "Utils/TOwnedPtrVector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the order in which objects die.
struct Tracked
{
    // The log is held by reference and written from the destructor, so it must outlive the
    // objects. That is why the tests declare it before the scope that holds the owners.
    explicit Tracked(std::vector<int>& log, int id) : m_Log(log), m_Id(id) {}
    virtual ~Tracked() { m_Log.push_back(m_Id); }
    std::vector<int>& m_Log;
    int m_Id;
};

} // namespace

TEST(OwnedPtrTests, ResetReleaseAndDestruction)
{
    std::vector<int> died;
    {
        TOwnedPtr<Tracked> ptr(new Tracked(died, 1));
        Tracked* first = ptr.Get();
        // Deleting before comparing would leave the pointer holding a dead object.
        ptr.Reset(first); // the pointer already held: nothing happens
        EXPECT_TRUE(died.empty());
        EXPECT_EQ(ptr.Get(), first);

        ptr.Reset(new Tracked(died, 2));
        EXPECT_EQ(died, std::vector<int>{1});
        EXPECT_EQ(ptr.Get()->m_Id, 2);

        // Ownership passes to the test and the pointer becomes empty, so the next Reset has
        // nothing to delete and object 2 dies by the explicit delete.
        Tracked* released = ptr.Release();
        EXPECT_EQ(ptr.Get(), nullptr);
        ptr.Reset(new Tracked(died, 3));
        EXPECT_EQ(died, std::vector<int>{1}); // the released object lives on
        delete released;
        EXPECT_EQ(died, (std::vector<int>{1, 2}));

        ptr.Reset(nullptr);
        EXPECT_EQ(died, (std::vector<int>{1, 2, 3}));
        ptr.Reset(nullptr); // null on an empty pointer: nothing visible
        ptr.Reset(new Tracked(died, 4));
    }
    EXPECT_EQ(died, (std::vector<int>{1, 2, 3, 4}));

    {
        TOwnedPtr<Tracked> empty;
    } // only the holder is freed
    EXPECT_EQ(died.size(), 4u);
}

TEST(OwnedPtrTests, HolderOperations)
{
    std::vector<int> died;
    Tracked* kept = new Tracked(died, 1);
    {
        TDeleterHelper<Tracked> holder(kept);
        // The holder forgets object 1, which the test deletes itself further down. Object 2 then
        // dies when 3 replaces it, and 3 dies with the holder.
        holder.ReleaseObject();
        holder.ResetObject(new Tracked(died, 2));
        // Passing void* loses the type, so the holder must treat it as a Tracked again for the
        // right destructor to run.
        holder.ResetObject(static_cast<void*>(new Tracked(died, 3)));
        EXPECT_EQ(died, std::vector<int>{2});
    }
    EXPECT_EQ(died, (std::vector<int>{2, 3}));
    delete kept;

    DeleterHelperBase* base = new TDeleterHelper<Tracked>(new Tracked(died, 4));
    delete base; // the virtual destructor deletes the object
    EXPECT_EQ(died.back(), 4);

    Deleter<Tracked>()(new Tracked(died, 5));
    BasicDeleter<Tracked>()(new Tracked(died, 6));
    Deleter<Tracked>()(nullptr);
    // The 1 comes from deleting the kept object; the null passed to the deleter adds no entry.
    EXPECT_EQ(died, (std::vector<int>{2, 3, 1, 4, 5, 6}));
}

TEST(OwnedPtrTests, VectorClearsInOrderAndRefills)
{
    std::vector<int> died;
    {
        TOwnedPtrVector<Tracked> vec;
        vec.Clear();
        EXPECT_EQ(vec.GetCount(), 0u);
        for (int i = 1; i <= 4; ++i)
            vec.Append(new Tracked(died, i));
        // Index 1 is the second object, id 2, and the rest move down. Index 10 is past the end and
        // is ignored.
        vec.Erase(1);
        vec.Erase(10);
        EXPECT_EQ(died, std::vector<int>{2});
        EXPECT_EQ(vec.GetCount(), 3u);
        EXPECT_EQ(vec.GetAt(1)->m_Id, 3);
        vec.Clear();
        EXPECT_EQ(died, (std::vector<int>{2, 1, 3, 4}));
        EXPECT_EQ(vec.GetCount(), 0u);
        vec.Append(new Tracked(died, 5));
        EXPECT_EQ(vec.GetCount(), 1u);
    }
    EXPECT_EQ(died.back(), 5);
}

TEST(OwnedPtrTests, MapOwnsItsValues)
{
    std::vector<int> died;
    {
        OwnedPtrMap<std::string, Tracked> map;
        map.Set("b", new Tracked(died, 2));
        map.Set("a", new Tracked(died, 1));
        map.Set("n", nullptr);
        map.Set("c", new Tracked(died, 3));
        map.Set("c", new Tracked(died, 30)); // replaces and deletes the old value
        EXPECT_EQ(died, std::vector<int>{3});
        EXPECT_EQ(map.Find("c")->m_Id, 30);
        EXPECT_EQ(map.Find("zz"), nullptr);
        EXPECT_TRUE(map.Erase("b"));
        EXPECT_FALSE(map.Erase("b"));
        // Left are a, c and n: a null value counts as an entry.
        EXPECT_EQ(map.GetCount(), 3u);
        map.Clear(); // key order; the null entry is skipped and still removed
        // The 3 died on replacement and the 2 on erasure; Clear then adds 1 for key a and 30 for
        // key c.
        EXPECT_EQ(died, (std::vector<int>{3, 2, 1, 30}));
        EXPECT_TRUE(map.IsEmpty());
        map.Set("d", new Tracked(died, 4));
    }
    EXPECT_EQ(died.back(), 4);

    // This object lives on the stack, so a map that deleted it would corrupt memory. The false
    // template argument turns ownership off.
    Tracked outside(died, 99);
    {
        _PtrMap<int, Tracked, false> borrowed;
        borrowed.Set(1, &outside);
        borrowed.Erase(1);
        borrowed.Set(2, &outside);
    }
    EXPECT_EQ(died.back(), 4); // a non-owning map deletes nothing
}
