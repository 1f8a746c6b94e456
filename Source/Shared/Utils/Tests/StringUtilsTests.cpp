/*
 * Checks the text helpers built on the string class: numbered names, lines and quoted words,
 * letter case, replacement, bounded formatting and page ranges. Inputs are made with S and results
 * are turned into standard strings with W or Wide, so that comparisons use the text itself and
 * failures can be printed. Several cases fix limits that keep a call from running on or
 * overflowing, such as the bound on replacement rounds and the highest int in a page range.
 */
#include "Utils/RegExp.h"
#include "Utils/StringUtils.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

Kel::String S(const wchar_t* text)
{
    return Kel::String(text);
}

std::wstring W(const Kel::String& text)
{
    return text.c_str();
}

std::vector<std::wstring> Wide(const std::vector<Kel::String>& parts)
{
    std::vector<std::wstring> out;
    for (const Kel::String& p : parts)
        out.push_back(p.c_str());
    return out;
}

} // namespace

TEST(StringUtils, UniqueAndNumberedNames)
{
    // "Score (1)" is free but is not offered: numbering starts above 1, and as (2) is taken the
    // answer is (3). A base name not in the list comes back unchanged.
    std::vector<Kel::String> existing{S(L"Score"), S(L"Score (2)")};
    EXPECT_EQ(W(StringUtils::UniqueName(S(L"Score"), existing)), L"Score (3)");
    EXPECT_EQ(W(StringUtils::UniqueName(S(L"Score"), {})), L"Score");
    EXPECT_EQ(W(StringUtils::UniqueName(S(L"Other"), existing)), L"Other");

    // The pattern given here is only a start value, which MakeNumberedNamePattern replaces. With
    // true the number stands in parentheses, with false it follows the name bare.
    RegExp pattern(AnsiString("x"), true);
    StringUtils::MakeNumberedNamePattern(pattern, true);
    struct Row
    {
        const wchar_t* a;
        const wchar_t* b;
        bool less;
    };
    // Equal base names are ordered by number, so 9 comes before 10 although "1" sorts before "9"
    // as text. Different base names decide first, whatever their numbers. A name compared with
    // itself must give false, or std::sort could not use this order.
    const Row rows[] = {
        {L"Take (9)", L"Take (10)", true}, {L"Take (10)", L"Take (9)", false}, {L"Alpha (5)", L"Beta (1)", true},
        {L"Take (3)", L"Take (3)", false}, {L"Plain", L"Take (1)", true},      {L"Zed", L"Take (1)", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(StringUtils::NumberedNameLess(pattern, S(row.a), S(row.b)), row.less) << row.a << " " << row.b;
    RegExp bare(AnsiString("x"), true);
    StringUtils::MakeNumberedNamePattern(bare, false);
    EXPECT_TRUE(StringUtils::NumberedNameLess(bare, S(L"Take 9"), S(L"Take 10")));

    std::vector<Kel::String> names{S(L"Name (10)"), S(L"Name"), S(L"Name (2)")};
    std::sort(names.begin(), names.end(),
              [&](const Kel::String& a, const Kel::String& b) { return StringUtils::NumberedNameLess(pattern, a, b); });
    EXPECT_EQ(Wide(names), (std::vector<std::wstring>{L"Name", L"Name (2)", L"Name (10)"}));
}

TEST(StringUtils, LinesAndWords)
{
    EXPECT_STREQ(StringUtils::StripLineEnd(AnsiString("ab\r\n")).c_str(), "ab");
    // One line end is removed, and only "\r\n" in this order counts as a pair, so here just the
    // "\r" goes.
    EXPECT_STREQ(StringUtils::StripLineEnd(AnsiString("ab\n\r")).c_str(), "ab\n");
    EXPECT_STREQ(StringUtils::StripLineEnd(AnsiString("\n")).c_str(), "");
    EXPECT_STREQ(StringUtils::StripLineEnd(AnsiString("ab")).c_str(), "ab");
    EXPECT_EQ(W(StringUtils::StripLineEnd(S(L"x\r"))), L"x");

    std::vector<AnsiString> lines;
    StringUtils::SplitLines(AnsiString("a\r\nb\n"), lines);
    // The line feed at the end opens a last, empty line, hence three lines.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_STREQ(lines[0].c_str(), "a");
    EXPECT_STREQ(lines[1].c_str(), "b");
    EXPECT_STREQ(lines[2].c_str(), "");
    std::vector<Kel::String> wideLines{S(L"one\ntwo")};
    // The text is an element of the output vector, so it must be held until the splitting is done.
    StringUtils::SplitLines(wideLines[0], wideLines);
    EXPECT_EQ(Wide(wideLines), (std::vector<std::wstring>{L"one", L"two"}));

    std::vector<Kel::String> words;
    StringUtils::SplitQuotedWords(S(L"open \"my file\"  x"), words);
    EXPECT_EQ(Wide(words), (std::vector<std::wstring>{L"open", L"my file", L"x"}));
    // The vector still holds the words of the first call, which must be replaced. Quotes inside a
    // word stay, a bare pair of quotes gives no word, a tab does not separate, and an open quote
    // runs to the end of the text.
    StringUtils::SplitQuotedWords(S(L"a\"\"b \"\" tab\tin \"open"), words);
    EXPECT_EQ(Wide(words), (std::vector<std::wstring>{L"a\"\"b", L"tab\tin", L"open"}));
}

TEST(StringUtils, CaseOfWords)
{
    EXPECT_EQ(W(StringUtils::CapitaliseFirst(S(L"hELLO"))), L"Hello");
    EXPECT_EQ(W(StringUtils::CapitaliseFirst(S(L"q"))), L"Q");
    EXPECT_EQ(W(StringUtils::CapitaliseFirst(S(L""))), L"");
    EXPECT_EQ(W(StringUtils::TitleCase(S(L"the quick-brown fox"), S(L" -"))), L"The Quick-Brown Fox");
    // A space starts a new word even with no delimiters given; the hyphen does so only when it is
    // listed.
    EXPECT_EQ(W(StringUtils::TitleCase(S(L"the quick-brown fox"), S(L""))), L"The Quick-brown Fox");
    EXPECT_EQ(W(LowerCaseEachCharacter(S(L"AbC\u00c9"))), L"abc\u00e9");
    // A character whose upper case is two letters keeps one character.
    Kel::String upper = UpperCaseEachCharacter(S(L"stra\u00dfe"));
    // The sharp s would become "SS" and make seven characters, but the conversion works one
    // character at a time and the length must stay 6.
    EXPECT_EQ(upper.GetLength(), 6u);
    EXPECT_EQ(upper[0], L'S');
}

TEST(StringUtils, ReplacingAndFormatting)
{
    EXPECT_EQ(W(StringUtils::EnsureSuffix(S(L"a/b"), S(L"/"))), L"a/b/");
    EXPECT_EQ(W(StringUtils::EnsureSuffix(S(L"a/"), S(L"/"))), L"a/");
    // A text that is nothing but the suffix still gets it added; the suffix counts as present only
    // when something stands before it.
    EXPECT_EQ(W(StringUtils::EnsureSuffix(S(L"/"), S(L"/"))), L"//");
    EXPECT_EQ(W(StringUtils::ReplaceFirst(S(L"a-b-c"), S(L"-"), S(L"+"))), L"a+b-c");
    EXPECT_EQ(W(StringUtils::ReplaceFirst(S(L"abc"), S(L"x"), S(L"+"))), L"abc");

    RegExp digits(AnsiString("[0-9]+"), true);
    EXPECT_EQ(W(StringUtils::ReplaceAllMatches(digits, S(L"a1b22c"), S(L"#"))), L"a#b#c");
    RegExp grows(AnsiString("a"), true);
    Kel::String grown = StringUtils::ReplaceAllMatches(grows, S(L"a"), S(L"aa")); // matches again: bounded
    // Each round turns one "a" into two and so adds one character. The text starts with one
    // character, so its limit is the minimum plus one share per character, and the final length is
    // that limit plus 1.
    EXPECT_EQ(grown.GetLength(), 1 + StringUtils::MIN_REPLACE_ROUNDS + StringUtils::MAX_REPLACE_ROUNDS_PER_CHARACTER);
    std::wstring many(300, L'7');
    // Each run of 300 digits is a single match and takes one round.
    EXPECT_EQ(W(StringUtils::ReplaceAllMatches(digits, Kel::String(many + L"x" + many), S(L"#"))), L"#x#");
    RegExp each(AnsiString("7"), true);
    // Here each character is a match of its own, so 300 rounds are needed. The limit has to grow
    // with the text, or the end would stay unreplaced.
    EXPECT_EQ(StringUtils::ReplaceAllMatches(each, Kel::String(many), S(L"8")), Kel::String(std::wstring(300, L'8')));
    RegExp empty(AnsiString("x*"), true);
    EXPECT_EQ(W(StringUtils::ReplaceAllMatches(empty, S(L"abc"), S(L"-"))), L"abc"); // empty match: stops
    RegExp same(AnsiString("b"), true);
    EXPECT_EQ(W(StringUtils::ReplaceAllMatches(same, S(L"abc"), S(L"b"))), L"abc");

    // The numbers count from 1, and the same argument may be used more than once and in any order.
    EXPECT_EQ(W(StringUtils::SubstituteNumbered(S(L"%2 and %1 and %1"), {L"one", L"two"})), L"two and one and one");
    // Curly double quotes, the right single quote and the no-break space become plain characters;
    // the left single quote is kept.
    Kel::String typography(L"\u201Cit\u2019s\u201D\u00a0\u2018x");
    StringUtils::NormaliseTypography(typography);
    EXPECT_EQ(W(typography), L"\"it's\" \u2018x");

    Kel::String out;
    StringUtils::FormatMessage(out, 50, L"Window %d of %s", 3, L"Quorvis");
    EXPECT_EQ(W(out), L"Window 3 of Quorvis");
    std::wstring sixty(60, L'x');
    StringUtils::FormatMessage(out, 50, L"%s", sixty.c_str());
    // The size counts the terminator, so 50 leaves room for 49 characters and the rest is cut. A
    // size of 0 gives an empty text and also clears the earlier result.
    EXPECT_EQ(out.GetLength(), 49u);
    StringUtils::FormatMessage(out, 0, L"%d", 5);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(StringUtils, PageRanges)
{
    struct Row
    {
        const wchar_t* text;
        std::vector<int> pages;
    };
    // A backward range gives nothing, and a letter before a range is skipped. A leading minus is a
    // sign, not a range, so "-5" is the page -5. A line feed or a space separates like a comma.
    const Row rows[] = {
        {L"1-3, 7", {1, 2, 3, 7}}, {L"5-2", {}},  {L"x5", {0}},  {L"5x", {5}},
        {L"p1-3", {1, 2, 3}},      {L"-5", {-5}}, {L"a,,b", {}}, {L"4\n6 8", {4, 6, 8}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(StringUtils::PageNumbersFromText(S(row.text)), row.pages) << row.text;
    // The number of pages is capped, so a huge range cannot fill memory.
    EXPECT_EQ(StringUtils::PageNumbersFromText(S(L"1-2000000000")).size(), StringUtils::MAX_PAGE_NUMBERS);
    // The upper end does not fit in an int and is taken as 2147483647. The loop has to stop on
    // that value without stepping past it.
    std::vector<int> top = StringUtils::PageNumbersFromText(S(L"2147483646-99999999999"));
    EXPECT_EQ(top, (std::vector<int>{2147483646, 2147483647}));

    // Only a number one above its predecessor extends a range: 1, 2, 3 become "1-3", 5 stands
    // alone, and 7, 8 become "7-8". The input order is kept and nothing is sorted.
    EXPECT_EQ(W(StringUtils::PageRangeText({1, 2, 3, 5, 7, 8}, S(L", "))), L"1-3, 5, 7-8");
    EXPECT_EQ(W(StringUtils::PageRangeText({4}, S(L", "))), L"4");
    EXPECT_EQ(W(StringUtils::PageRangeText({1, 2}, S(L", "))), L"1-2");
    EXPECT_EQ(W(StringUtils::PageRangeText({1, 3}, S(L", "))), L"1, 3");
    EXPECT_EQ(W(StringUtils::PageRangeText({3, 1}, S(L", "))), L"3, 1");
    EXPECT_EQ(W(StringUtils::PageRangeText({}, S(L", "))), L"");
    // Adding 1 to the highest int overflows, and a wrapped result would equal the lowest int and
    // join the two into a range. The lowest int is written as a difference because 2147483648 does
    // not fit in an int.
    EXPECT_EQ(W(StringUtils::PageRangeText({2147483647, -2147483647 - 1}, S(L","))), L"2147483647,-2147483648");
}
