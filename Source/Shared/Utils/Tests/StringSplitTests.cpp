/*
 * Checks cutting text into parts, searching from an index, appending to a wide builder and
 * converting between UTF-8 and wide strings. The table cases run through the narrow and the wide
 * form of each splitter. Wide input is made by PreferenceText::FromUtf8, so a fault in that
 * conversion can also show up as a failed split.
 */
#include "Utils/PreferenceText.h"
#include "Utils/StringBuilder.h"
#include "Utils/StringSplit.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Narrow(const std::vector<AnsiString>& parts)
{
    std::vector<std::string> out;
    for (const AnsiString& p : parts)
        out.push_back(p.c_str());
    return out;
}

std::vector<std::wstring> Wide(const std::vector<Kel::String>& parts)
{
    std::vector<std::wstring> out;
    for (const Kel::String& p : parts)
        out.push_back(p.c_str());
    return out;
}

struct SplitCase
{
    const char* text;
    const char* separator;
    bool dropEmpty;
    std::vector<std::string> expected;
};

} // namespace

TEST(StringSplit, SplitAtSeparatorText)
{
    // Two separators in a row enclose an empty part and one at the end leaves an empty part after
    // it, unless dropEmpty is set. An empty text gives no parts, not one empty part, and an empty
    // separator leaves the text whole.
    const SplitCase cases[] = {
        {"a,,b", ",", false, {"a", "", "b"}},
        {"a,,b", ",", true, {"a", "b"}},
        {"a,", ",", false, {"a", ""}},
        {"a,", ",", true, {"a"}},
        {",", ",", false, {"", ""}},
        {"", ",", false, {}},
        {"x::y::z", "::", false, {"x", "y", "z"}},
        {"abc", ",", false, {"abc"}},
        {"abc", "", false, {"abc"}},
    };
    for (const SplitCase& c : cases)
    {
        // The output starts with an old element, so a Split that appended to the vector instead of
        // replacing its contents would fail.
        std::vector<AnsiString> parts{AnsiString("stale")};
        StringUtils::Split(AnsiString(c.text), AnsiString(c.separator), parts, c.dropEmpty);
        EXPECT_EQ(Narrow(parts), c.expected) << c.text << " at " << c.separator;

        std::vector<Kel::String> wide;
        StringUtils::Split(PreferenceText::FromUtf8(c.text), PreferenceText::FromUtf8(c.separator), wide, c.dropEmpty);
        ASSERT_EQ(wide.size(), c.expected.size()) << c.text;
        for (size_t i = 0; i < wide.size(); ++i)
            EXPECT_EQ(PreferenceText::ToUtf8(wide[i]), c.expected[i]);
    }
}

TEST(StringSplit, TokenizeAtAnyDelimiter)
{
    // Each character of the separator field cuts by itself. Space and tab cut "a \tb" twice and
    // leave an empty part between them, whereas Split would look for tab and space together, in
    // that order, and find nothing.
    const SplitCase cases[] = {
        {"a\tb\t\tc", "\t", false, {"a", "b", "", "c"}},
        {"a\tb\t\tc", "\t", true, {"a", "b", "c"}},
        {"a \tb", "\t ", false, {"a", "", "b"}},
        {"\t", "\t", false, {"", ""}},
        {"\t", "\t", true, {}},
        {"a\t", "\t", false, {"a", ""}},
        {"", "\t", false, {}},
    };
    for (const SplitCase& c : cases)
    {
        std::vector<AnsiString> parts;
        StringUtils::Tokenize(AnsiString(c.text), AnsiString(c.separator), parts, c.dropEmpty);
        EXPECT_EQ(Narrow(parts), c.expected) << c.text;
        std::vector<Kel::String> wide;
        StringUtils::SplitAtAny(PreferenceText::FromUtf8(c.text), PreferenceText::FromUtf8(c.separator), wide,
                                c.dropEmpty);
        EXPECT_EQ(wide.size(), c.expected.size()) << c.text;
    }
}

TEST(StringSplit, TextMayBeAnElementOfTheOutput)
{
    // Text and separator both live in the vector that receives the parts. Split must keep its own
    // hold on them until it has finished reading, because clearing or reallocating the vector
    // destroys these elements.
    std::vector<Kel::String> parts{Kel::String(L"a;b;c"), Kel::String(L";")};
    StringUtils::Split(parts[0], parts[1], parts, false);
    EXPECT_EQ(Wide(parts), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    std::vector<AnsiString> narrow{AnsiString("x y")};
    StringUtils::SplitAtAny(narrow[0], AnsiString(" "), narrow, false);
    EXPECT_EQ(Narrow(narrow), (std::vector<std::string>{"x", "y"}));
}

TEST(StringSplit, FindFromStartAndHelpers)
{
    Kel::String text(L"abcabc");
    EXPECT_EQ(StringUtils::FindFrom(text, Kel::String(L"bc"), 0), 1);
    // Results count from the beginning of the text, not from the start index: the search from 2
    // passes over the match at 1 and returns 4.
    EXPECT_EQ(StringUtils::FindFrom(text, Kel::String(L"bc"), 2), 4);
    EXPECT_EQ(StringUtils::FindFrom(text, Kel::String(L"bc"), 5), -1);
    EXPECT_EQ(StringUtils::FindFrom(text, Kel::String(), 6), -1); // start at the length, even for ""
    EXPECT_EQ(StringUtils::FindFrom(text, Kel::String(), 3), 3);
    EXPECT_EQ(text.Find(Kel::String(L"abc"), 1), 3);
    EXPECT_EQ(text.Find(Kel::String(L""), 6), -1);

    std::vector<Kel::String> list{Kel::String(L"one"), Kel::String(L"two")};
    EXPECT_TRUE(StringUtils::ListContains(list, Kel::String(L"two")));
    EXPECT_FALSE(StringUtils::ListContains(list, Kel::String(L"Two")));
    EXPECT_EQ(std::wstring((L'x' + Kel::String(L"yz")).c_str()), L"xyz");
}

TEST(StringBuilder, AppendTerminateAppend)
{
    StringBuilder builder(0);
    builder.Append(L"abc");
    builder.Terminate();
    builder.Terminate();
    builder.Append(nullptr);
    builder.Append(L"de");
    // The builder counts three characters and then two; neither the terminators nor the null text
    // add to the length.
    EXPECT_EQ(builder.GetLength(), 5);
    EXPECT_EQ(std::wstring(builder.ToString().c_str()), L"abcde");
    // A negative size argument is accepted and behaves like an empty builder.
    StringBuilder empty(-3);
    EXPECT_TRUE(empty.ToString().IsEmpty());
}

TEST(PreferenceText, Utf8RoundTripAndRepair)
{
    Kel::String text(L"caf\u00e9 \U0001F600");
    EXPECT_EQ(PreferenceText::ToUtf8(text), "caf\xc3\xa9 \xf0\x9f\x98\x80");
    EXPECT_EQ(PreferenceText::FromUtf8(PreferenceText::ToUtf8(text)), text);
    // The value 0x110000 needs a wchar_t of more than 16 bits. The lone surrogate and the value
    // past U+10FFFF each become one U+FFFD, which is ef bf bd in UTF-8.
    wchar_t bad[] = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), 0};
    EXPECT_EQ(PreferenceText::ToUtf8(Kel::String(bad)), "a\xef\xbf\xbd\xef\xbf\xbd");
    // The literal is in two pieces because a hex escape takes in each hex digit that follows, and
    // "b" is one.
    EXPECT_EQ(PreferenceText::FromUtf8("a\xff"
                                       "b\xc0\xaf"),
              Kel::String(L"a\ufffdb\ufffd\ufffd")); // each byte of an overlong form is bad alone
}
