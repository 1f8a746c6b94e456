/*
 * Checks how a StringList grows its array, shares the text of stored strings and copies itself,
 * and how AnsiStringBuilder joins pieces. The list tests append strings one at a time and read
 * GetCapacity, then compare GetRep pointers to tell a shared representation from an equal copy.
 * The builder test uses no list.
 */
#include "Utils/AnsiStringBuilder.h"
#include "Utils/KelStringList.h"

#include <gtest/gtest.h>

#include <vector>

using Kel::String;
using Kel::StringList;

TEST(StringListTests, GrowthSequences)
{
    struct Case
    {
        size_t growBy;
        std::vector<size_t> capacities;
    };
    // With growBy 4 a full list gains 4 places on the next append, so the fifth string gives 8 and
    // the ninth 12. With growBy 0 the capacity doubles from 1: the third string gives 4 and the
    // fifth 8.
    const Case cases[] = {
        {4, {4, 4, 4, 4, 8, 8, 8, 8, 12}},
        {0, {1, 2, 4, 4, 8}},
    };
    for (const Case& c : cases)
    {
        StringList list;
        EXPECT_EQ(list.GetCapacity(), 0u);
        EXPECT_EQ(list.GetGrowBy(), 4u);
        list.SetGrowBy(c.growBy);
        std::vector<size_t> seen;
        for (size_t i = 0; i < c.capacities.size(); ++i)
        {
            // Each string has its own length, i + 1, so the loop after the growth would notice an
            // element lost or moved to another index.
            list.Append(String(L'a', i + 1));
            seen.push_back(list.GetCapacity());
        }
        EXPECT_EQ(seen, c.capacities);
        for (size_t i = 0; i < list.GetCount(); ++i)
            EXPECT_EQ(list.GetAt(i), String(L'a', i + 1));
    }
}

TEST(StringListTests, StoringSharesAndCopiesKeepCapacity)
{
    StringList list;
    for (int i = 0; i < 5; ++i)
        list.Append(String(L"item"));
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetCapacity(), 0u);
    list.Append(String(L"x")); // a new array of growBy strings
    EXPECT_EQ(list.GetCapacity(), 4u);

    const String shared(L"shared");
    list.Append(shared);
    list.Append(String(L"z"));
    EXPECT_EQ(list.GetAt(1).GetRep(), shared.GetRep());

    // A list with capacity 8 and count 3.
    StringList partial;
    partial.SetGrowBy(8);
    for (const wchar_t* text : {L"one", L"two", L"three"})
        partial.Append(String(text));
    const StringList copy(partial);
    EXPECT_EQ(copy.GetCapacity(), 8u);
    EXPECT_EQ(copy.GetCount(), 3u);
    EXPECT_EQ(copy.GetGrowBy(), 8u);
    EXPECT_EQ(copy.GetAt(0).GetRep(), partial.GetAt(0).GetRep());
    // GetAt may read past the count up to the capacity; those places hold empty strings in the
    // copy too.
    for (size_t i = 3; i < 8; ++i)
        EXPECT_TRUE(copy.GetAt(i).IsEmpty());

    StringList assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetAt(2), String(L"three"));
}

TEST(StringListTests, AppendingAnElementOfAFullList)
{
    StringList list;
    for (int i = 0; i < 4; ++i)
        list.Append(String(L'a' + i, 3));
    ASSERT_EQ(list.GetCount(), list.GetCapacity());
    list.Append(list.GetAt(0)); // the array is replaced while the value lives in it
    EXPECT_EQ(list.GetAt(4), String(L"aaa"));
}

TEST(StringListTests, Builder)
{
    AnsiStringBuilder empty;
    empty.Append("").Append(nullptr).Append("");
    EXPECT_EQ(empty.ToAnsiString(), AnsiString());

    AnsiStringBuilder builder(4);
    EXPECT_EQ(&builder.Append(nullptr), &builder);
    builder.Append("abc").Append("def");
    EXPECT_EQ(builder.GetLength(), 6);
    builder.Terminate();
    builder.Terminate(); // one NUL only
    EXPECT_EQ(builder.ToAnsiString(), AnsiString("abcdef"));
    builder.Append("gh"); // over the NUL
    EXPECT_EQ(builder.ToAnsiString(), AnsiString("abcdefgh"));
    EXPECT_EQ(builder.GetLength(), 8);

    // A builder started with 0 must still accept text. At depth 0 the indent is an empty string,
    // which adds nothing before "node".
    AnsiStringBuilder lines(0);
    for (int depth = 0; depth < 3; ++depth)
        lines.Append(AnsiString(' ', static_cast<size_t>(depth) * 2)).Append("node\n");
    EXPECT_EQ(lines.ToAnsiString(), AnsiString("node\n  node\n    node\n"));
}
