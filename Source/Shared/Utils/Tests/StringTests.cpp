/*
 * Checks the wide and narrow string classes: construction, sharing, joining, searching, hashing,
 * replacing and use from several threads. Both classes keep their text in a counted representation
 * reached through GetRep, and many checks compare these pointers or read the count and the cached
 * hash directly. Equal pointers prove that no text was copied, while equal strings alone would
 * not. The tests therefore depend on when an operation may share a representation and when it must
 * build a new one.
 */
#include "Utils/AnsiString.h"
#include "Utils/KelString.h"
#include "Utils/StringReplace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

using Kel::String;

namespace {

int64_t RefCount(const String& s)
{
    return s.GetRep()->refcount.load();
}
int64_t RefCount(const AnsiString& s)
{
    return s.GetRep()->refcount.load();
}
// Reads the cached hash word without computing it, unlike GetHash, so that a test can see whether
// a comparison has filled it.
uint64_t HashWord(const String& s)
{
    return s.GetRep()->hash.load();
}

} // namespace

TEST(StringTests, ConstructionCutsAtEmbeddedNul)
{
    // The length argument is only an upper limit. Four characters are offered, but the text ends
    // at the NUL after two, so the stored length always agrees with what c_str shows.
    const String wide(L"ab\0c", 4);
    EXPECT_EQ(wide.GetLength(), 2u);
    EXPECT_EQ(wide, String(L"ab"));
    const AnsiString narrow("ab\0c", 4);
    EXPECT_EQ(narrow.GetLength(), 2u);
    EXPECT_EQ(narrow, AnsiString("ab"));

    EXPECT_EQ(String(L"abcdef", 3), String(L"abc"));
    // A length of -1 means up to the terminator.
    EXPECT_EQ(String(L"abc", -1).GetLength(), 3u);
    EXPECT_EQ(String(std::wstring(L"xyz")), String(L"xyz"));
    // In this constructor the first byte is the length. The "d" after the three counted letters
    // shows that the count, not a terminator, ends the text.
    const unsigned char pascal[] = {3, 'a', 'b', 'c', 'd'};
    EXPECT_EQ(AnsiString(pascal), AnsiString("abc"));
}

TEST(StringTests, EmptyConstructionsShareTheEmptyRepresentation)
{
    // Default, null, zero-length and "" constructions must all lead to this one representation,
    // hence the pointer comparisons.
    const String::Rep* empty = String::GetEmptyString().GetRep();
    EXPECT_EQ(String().GetRep(), empty);
    EXPECT_EQ(String(static_cast<const wchar_t*>(nullptr)).GetRep(), empty);
    EXPECT_EQ(String(L"abc", 0).GetRep(), empty);
    EXPECT_EQ(String(L"").GetRep(), empty);
    EXPECT_TRUE(empty->externalData);
    EXPECT_FALSE(empty->singleBlock);
    EXPECT_EQ(AnsiString(static_cast<const char*>(nullptr)).GetRep(), AnsiString::GetEmptyString().GetRep());

    // Operations that yield an empty text in a block of their own still equal the empty string.
    const String both = String() + String();
    EXPECT_TRUE(both.IsEmpty());
    EXPECT_NE(both.GetRep(), empty);
    EXPECT_EQ(both, String());
    EXPECT_EQ(String(L'x', 0), String());
    // Five NUL characters still make an empty text, by the same cut at the first NUL as in the
    // other constructors.
    EXPECT_EQ(String(L'\0', 5).GetLength(), 0u);
    EXPECT_EQ(String(L'z', 3), String(L"zzz"));
    EXPECT_EQ(AnsiString('-', 4), AnsiString("----"));
}

TEST(StringTests, CopyAndAssignmentShareWithoutCopying)
{
    String a(L"shared");
    String b(a);
    EXPECT_EQ(a.GetRep(), b.GetRep());
    EXPECT_EQ(RefCount(a), 2);
    b = b; // self-assignment keeps the text alive
    EXPECT_EQ(b, String(L"shared"));
    EXPECT_EQ(RefCount(a), 2);
    String c(L"other");
    c = a;
    // Now a, b and c share one representation. Moving c hands over its reference without adding
    // one, so the count stays at 3.
    EXPECT_EQ(RefCount(a), 3);
    String moved(std::move(c));
    EXPECT_EQ(RefCount(a), 3);
    EXPECT_TRUE(c.IsEmpty()); // NOLINT: a moved-from string is empty, never null
    // Giving a a new text releases one of the three references, which leaves b and moved.
    a = String(L"fresh");
    EXPECT_EQ(RefCount(b), 2);
}

TEST(StringTests, Concatenation)
{
    const String left(L"ab");
    EXPECT_EQ(left + String(L"cd"), String(L"abcd"));
    EXPECT_EQ(left + L"cd", String(L"abcd"));
    EXPECT_EQ(L"xy" + left, String(L"xyab"));
    EXPECT_EQ(AnsiString("ab") + "cd", AnsiString("abcd"));
    EXPECT_EQ("x" + AnsiString("y") + AnsiString("z"), AnsiString("xyz"));

    // A null C text shares the left string; += of a null text builds a new block with the same text.
    EXPECT_EQ((left + static_cast<const wchar_t*>(nullptr)).GetRep(), left.GetRep());
    String grown(left);
    grown += static_cast<const wchar_t*>(nullptr);
    EXPECT_NE(grown.GetRep(), left.GetRep());
    EXPECT_EQ(grown, left);

    // Mixes the overloads for a character, a string and a C text on one value: "a", "ab", "abcd",
    // "abcde". The last append must not raise the length to 6.
    String s(L"a");
    s += L'b';
    s += String(L"cd");
    s += L"e";
    s += L'\0'; // the NUL character leaves the text unchanged
    EXPECT_EQ(s, String(L"abcde"));
    EXPECT_EQ(s.GetLength(), 5u);
    EXPECT_EQ(left, String(L"ab")); // sources never change

    AnsiString n("a");
    n += "b";
    n += AnsiString("c");
    EXPECT_EQ(n, AnsiString("abc"));
}

TEST(StringTests, Searching)
{
    const String s(L"hello world");
    struct Case
    {
        int got;
        int expected;
    };
    // The text has 11 characters with "o" at 4 and 7. The start index is inclusive, so a search
    // from 4 finds 4 and one from 5 finds 7. Without a start index a search for NUL finds the
    // terminator at 11, but a start equal to the length or beyond it gives -1.
    const Case cases[] = {
        {s.Find(L'o'), 4},
        {s.Find(L'z'), -1},
        {s.Find(L'\0'), 11}, // the terminator
        {String().Find(L'\0'), 0},
        {s.Find(L'o', 5), 7},
        {s.Find(L'o', 4), 4},
        {s.Find(L'd', 10), 10},
        {s.Find(L'\0', 11), -1}, // start == length
        {s.Find(L'o', 100), -1},
        {s.Find(String(L"world")), 6},
        {s.Find(String(L"worlds")), -1},
        {s.Find(String()), 0},
        {String().Find(String()), 0},
        {s.ReverseFind(L'o'), 7},
        {s.ReverseFind(L'h'), 0},
        {s.ReverseFind(L'q'), -1},
        {s.ReverseFind(L'\0'), 11},
        {AnsiString("a.b.c").Find('.'), 1},
        {AnsiString("a.b.c").Find('.', 2), 3},
        {AnsiString("a.b.c").ReverseFind('.'), 3},
        {AnsiString("a.b.c").Find(AnsiString("b.c")), 2},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
}

TEST(StringTests, SubString)
{
    const String s(L"abcdef");
    EXPECT_EQ(s.SubString(2, 3), String(L"cde"));
    // A count that runs past the end is cut to the characters left, here two.
    EXPECT_EQ(s.SubString(4, 100), String(L"ef"));
    EXPECT_EQ(s.SubString(1), String(L"bcdef"));
    EXPECT_EQ(s.SubString(6, 1).GetRep(), String::GetEmptyString().GetRep());
    // The largest size_t plus 2 wraps to 1, so a range check on start + count would let this
    // through. The start has to be compared with the length by itself.
    EXPECT_EQ(s.SubString(static_cast<size_t>(-1), 2).GetRep(), String::GetEmptyString().GetRep());
    EXPECT_EQ(s.SubString(0, 0), String());
    EXPECT_EQ(AnsiString("protocol").SubString(3, 2), AnsiString("to"));
    EXPECT_EQ(AnsiString("x").SubString(1).GetRep(), AnsiString::GetEmptyString().GetRep());
}

TEST(StringTests, EqualityAndHash)
{
    const String a(L"abc");
    // Building b from a std::wstring gives it a representation of its own, so a == b cannot be
    // settled by comparing pointers.
    const String b(std::wstring(L"ab") + L"c");
    // Zero in the hash word means not computed yet, which is why stored hashes have one added.
    EXPECT_EQ(HashWord(a), 0u);
    EXPECT_TRUE(a == a);
    EXPECT_EQ(HashWord(a), 0u); // the same representation needs no hash
    EXPECT_TRUE(a == b);
    EXPECT_NE(HashWord(a), 0u);
    EXPECT_NE(HashWord(b), 0u);
    // h = h * 31 + c, stored plus one.
    EXPECT_EQ(a.GetHash(), 96354u + 1u);
    EXPECT_EQ(String().GetHash(), 1u);

    // Equal length, equal hash, different text: still unequal after comparing characters.
    const String aa(L"Aa"), bb(L"BB");
    // Both texts come to 2112: 65 * 31 + 97 for "Aa" and 66 * 31 + 66 for "BB". A match of hashes
    // therefore never proves equality.
    EXPECT_EQ(aa.GetHash(), bb.GetHash());
    EXPECT_FALSE(aa == bb);
    EXPECT_TRUE(aa != bb);
    // Equal length, different hash.
    EXPECT_NE(String(L"ab").GetHash(), String(L"ba").GetHash());
    EXPECT_NE(String(L"ab"), String(L"ba"));
    EXPECT_NE(String(L"ab"), String(L"abc"));

    // Narrow bytes count as signed; h of 2^32 - 1 stores 0 and is hashed again at every use.
    EXPECT_EQ(AnsiString("\x80").GetHash(), static_cast<uint32_t>(-128) + 1u);
    // The byte counts as -1, so h is 2^32 - 1 and adding one wraps to 0, the mark for a hash not
    // computed. Two such strings must still compare equal.
    const AnsiString ff("\xff");
    EXPECT_EQ(ff.GetHash(), 0u);
    EXPECT_EQ(ff.GetRep()->hash.load(), 0u);
    EXPECT_EQ(ff, AnsiString("\xff"));
    EXPECT_EQ(AnsiString("abc").GetHash(), a.GetHash());
    // Wide characters count as signed 32-bit values.
    EXPECT_EQ(String(L"\U0001F600").GetHash(), 0x1F600u + 1u);
}

TEST(StringTests, RewritingSharesWhenNothingChanges)
{
    const String s(L"a-b-c");
    EXPECT_EQ(s.RemoveAll(L'-'), String(L"abc"));
    EXPECT_EQ(s.RemoveAll(L'x').GetRep(), s.GetRep());
    // When nothing is left, the result is the shared empty representation and not an empty block
    // of its own.
    EXPECT_EQ(String(L"---").RemoveAll(L'-').GetRep(), String::GetEmptyString().GetRep());
    EXPECT_EQ(s.ReplaceChar(L'-', L'+'), String(L"a+b+c"));
    EXPECT_EQ(s.ReplaceChar(L'x', L'+').GetRep(), s.GetRep());
    EXPECT_EQ(s.ReplaceChar(L'-', L'\0'), String(L"a")); // a NUL ends the text
    EXPECT_EQ(s, String(L"a-b-c"));
}

TEST(StringTests, ReplaceAll)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* search;
        const wchar_t* replacement;
        const wchar_t* expected;
    };
    // The scan goes on behind each match in the source and does not read replacements again.
    // "aaaa" with "aa" to "a" thus gives "aa"; a second look at the result would shrink it to "a".
    const Case cases[] = {
        {L"aaa", L"aa", L"b", L"ba"}, // non-overlapping, left to right
        {L"abc", L"abc", L"", L""},     {L"a.b.c", L".", L"::", L"a::b::c"},
        {L"xyx", L"x", L"", L"y"},      {L"start mid end", L"start", L"S", L"S mid end"},
        {L"end", L"d", L"D!", L"enD!"}, {L"aaaa", L"aa", L"a", L"aa"},
        {L"abc", L"", L"x", L"abc"}, // an empty search text matches nowhere
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringUtils::ReplaceAll(String(c.text), String(c.search), String(c.replacement)), String(c.expected))
            << "text " << String(c.text).GetLength();

    const String text(L"nothing here");
    // Without a match the source itself is shared, and a result with no characters is the shared
    // empty string.
    EXPECT_EQ(StringUtils::ReplaceAll(text, String(L"zz"), String(L"y")).GetRep(), text.GetRep());
    EXPECT_EQ(StringUtils::ReplaceAll(String(L"abab"), String(L"ab"), String()).GetRep(),
              String::GetEmptyString().GetRep());
    EXPECT_EQ(StringUtils::ReplaceAll(AnsiString("%app is %app"), AnsiString("%app"), AnsiString("Quorvis")),
              AnsiString("Quorvis is Quorvis"));
}

TEST(StringTests, AdoptedBufferIsFreedWithTheLastSharer)
{
    // The buffer holds five letters and the terminator. AdoptBuffer takes it over instead of
    // copying, so it must come from new[] and the test must not delete it.
    char* buffer = new char[6];
    std::memcpy(buffer, "adopt", 6);
    AnsiString copy;
    {
        const AnsiString owner = AnsiString::AdoptBuffer(buffer);
        EXPECT_EQ(owner.c_str(), buffer);
        EXPECT_FALSE(owner.GetRep()->singleBlock);
        EXPECT_FALSE(owner.GetRep()->externalData);
        // The copy holds a reference when owner goes out of scope, so the buffer has to survive
        // the block and is read afterwards.
        copy = owner;
    }
    EXPECT_EQ(copy, AnsiString("adopt"));
    wchar_t* wide = new wchar_t[3]{L'h', L'i', L'\0'};
    EXPECT_EQ(String::AdoptBuffer(wide), String(L"hi"));
}

TEST(StringTests, FailedAllocationKeepsTheOldValue)
{
    String s(L"kept");
    // With 32-bit characters the byte size of this text does not fit in size_t, so it must be
    // refused rather than wrapped to a small block. The throw comes while the temporary is built,
    // before the assignment can touch s.
    EXPECT_THROW(s = String(L'x', static_cast<size_t>(-1) / 2), std::bad_alloc);
    EXPECT_EQ(s, String(L"kept"));
}

TEST(StringTests, ConcurrentCopyAndRelease)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    const String wide(L"shared across threads");
    const AnsiString narrow("shared across threads");
    // The threads wait for this flag so that they copy and release the same two representations at
    // the same time, not one after the other.
    std::atomic<bool> go{false};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kRounds; ++i)
            {
                String w(wide);
                AnsiString n = narrow;
                String w2 = w;
                n = narrow;
                if (w2.GetHash() != wide.GetHash() || n != narrow)
                    mismatches.fetch_add(1);
            }
        });
    // Set only after all threads exist. The joins below must come before the counts are read and
    // before the captured locals go out of scope.
    go = true;
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
    // The copies made in the threads are gone by now, so only the original holds a reference. A
    // lost update among the 8 * 20000 rounds would leave some other number.
    EXPECT_EQ(RefCount(wide), 1);
    EXPECT_EQ(RefCount(narrow), 1);
}
