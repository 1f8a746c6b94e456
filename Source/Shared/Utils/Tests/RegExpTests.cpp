/*
 * Checks searching, group extraction and copying of the regular expression wrapper, for narrow and
 * wide text. The wrapper does not report a pattern that fails to compile; its searches simply find
 * nothing, and the tests hold it to that. Group 0 is the whole match and the numbered groups
 * follow.
 */
#include "Utils/RegExp.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(RegExp, SearchTable)
{
    struct Row
    {
        const char* pattern;
        bool caseSensitive;
        const char* text;
        bool found;
    };
    // An empty pattern finds nothing, unlike in most engines, and the unclosed group and the
    // reversed range fail to compile, so their rows expect false too.
    const Row rows[] = {
        {"b", true, "abc", true},
        {"^b$", true, "abc", false},
        {"abc", false, "xABCx", true},
        {"abc", true, "xABCx", false},
        {"", true, "abc", false},
        {"(ab", true, "ab", false},
        {"[z-a]", true, "a", false},
        {"\\d+", true, "page 12", true},
        {"^\\d+$", true, "12a", false},
        {"(a+)+$", true, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", false}, // the engine gives up: false
    };
    for (const Row& row : rows)
    {
        RegExp expression(AnsiString(row.pattern), row.caseSensitive);
        EXPECT_EQ(expression.Search(AnsiString(row.text)), row.found) << row.pattern << " in " << row.text;
        // The text is widened one char at a time, which is correct because the rows are plain
        // ASCII.
        EXPECT_EQ(expression.Search(Kel::String(std::wstring(row.text, row.text + std::string(row.text).size())), 0),
                  row.found);
    }
    EXPECT_TRUE(ContainsPattern(Kel::String(L"o+"), Kel::String(L"foo")));
    EXPECT_FALSE(ContainsPattern(Kel::String(L"(o"), Kel::String(L"foo")));
}

TEST(RegExp, SubMatches)
{
    RegExp pattern(AnsiString("(\\d+)-(\\d+)?(x)?"), true);
    std::vector<AnsiString> out{AnsiString("kept")};
    // Results are appended after what the vector already holds. Four groups are asked for,
    // starting at group 1 without the whole match, so the size is 1 + 4, with empty strings for
    // groups that have no text.
    EXPECT_TRUE(pattern.GetMatches(AnsiString("p12-34"), 4, out));
    ASSERT_EQ(out.size(), 5u);
    EXPECT_STREQ(out[0].c_str(), "kept");
    EXPECT_STREQ(out[1].c_str(), "12");
    EXPECT_STREQ(out[2].c_str(), "34");
    EXPECT_STREQ(out[3].c_str(), ""); // group 3 took no part
    EXPECT_STREQ(out[4].c_str(), ""); // beyond the groups

    std::vector<AnsiString> none;
    EXPECT_FALSE(pattern.GetMatches(AnsiString("nothing"), 2, none));
    EXPECT_TRUE(none.empty());

    int start = 99;
    int end = 99;
    EXPECT_TRUE(pattern.GetMatchRange(AnsiString("p12-34"), start, end, 2));
    // In p12-34 the second group starts at index 4, and the end, 6, is one past its last
    // character.
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 6);
    EXPECT_TRUE(pattern.GetMatchRange(AnsiString("p12-"), start, end, 2));
    // The match succeeds without the optional group, so the call returns true and the start of -1
    // marks the absence.
    EXPECT_EQ(start, -1);
    start = end = 99;
    EXPECT_FALSE(pattern.GetMatchRange(AnsiString("none"), start, end, 0));
    // Without a match the outputs keep their old values.
    EXPECT_EQ(start, 99);
    EXPECT_TRUE(pattern.GetMatchRange(Kel::String(L"ab1-2"), start, end, 0));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);

    EXPECT_STREQ(pattern.GetMatchText(AnsiString("a7-8"), 0).c_str(), "7-8");
    // An unused group and a failed match both give an empty string, so this call cannot tell them
    // apart.
    EXPECT_STREQ(pattern.GetMatchText(AnsiString("a7-8"), 3).c_str(), "");
    EXPECT_STREQ(pattern.GetMatchText(AnsiString("zzz"), 1).c_str(), "");
    RegExp empty(AnsiString(""), true);
    EXPECT_STREQ(empty.GetMatchText(AnsiString("abc"), 0).c_str(), "");
}

TEST(RegExp, CopiesCompileTheirOwnExpression)
{
    RegExp original(AnsiString("^a.c$"), false);
    RegExp copy(original);
    RegExp assigned(AnsiString("zzz"), true);
    assigned = original;
    // Assigning to itself must not free the compiled expression before copying from it.
    assigned = assigned;
    // The capitals match because the copy also took over the case setting.
    EXPECT_TRUE(copy.Search(AnsiString("ABC")));
    EXPECT_TRUE(assigned.Search(AnsiString("axc")));
    EXPECT_FALSE(assigned.Search(AnsiString("zzz")));
    RegExp broken(AnsiString("(("), true);
    RegExp brokenCopy(broken);
    EXPECT_FALSE(brokenCopy.Search(AnsiString("((")));
}
