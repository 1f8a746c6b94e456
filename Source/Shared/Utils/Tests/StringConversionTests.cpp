/*
 * Tests the conversions, comparisons and character classes of the wide String and the narrow
 * AnsiString. Where both forms should agree, one table of cases is run through each of them, and a
 * column of its own holds the result where they differ. Wide text has one character per code
 * point, while narrow text is bytes, normally UTF-8, which is what code page -1 selects. Most
 * differences checked here follow from that: the narrow functions treat bytes above 0x7F as parts
 * of characters and leave them alone.
 */
#include "Utils/PlatformStrings.h"
#include "Utils/StringConversions.h"
#include "Utils/UniCharBuffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

using Kel::String;

TEST(NumberTextTest, FormatsNumbers)
{
    EXPECT_EQ(String::FromInt(-42), String(L"-42"));
    EXPECT_EQ(String::FromUInt(4000000000u), String(L"4000000000"));
    // The magnitude of INT64_MIN has no positive int64_t, so it can't be formatted by simply
    // negating it first.
    EXPECT_EQ(String::FromInt64(INT64_MIN), String(L"-9223372036854775808"));
    EXPECT_EQ(String::FromUInt64(UINT64_MAX), String(L"18446744073709551615"));
    EXPECT_STREQ(AnsiString::FromInt(INT_MIN).c_str(), "-2147483648");
    EXPECT_STREQ(AnsiString::FromUInt(7).c_str(), "7");
    EXPECT_STREQ(AnsiString::FromInt64(-5).c_str(), "-5");
    EXPECT_STREQ(AnsiString::FromUInt64(UINT64_MAX).c_str(), "18446744073709551615");
}

// Trimming removes trailing zeros behind the decimal point, and then the point itself if nothing
// is left there. 0.04 with one decimal is rounded to "0.0" and becomes "0", while 100.0 without
// decimals has no point and must stay "100", not "1".
TEST(NumberTextTest, FromDoubleTrimsOnlyAfterThePoint)
{
    struct Case
    {
        // -1 asks for the default of six decimals, so 1.0 gives "1.000000" untrimmed.
        int decimals;
        bool trim;
        double value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {2, true, 2.5, "2.5"},     {2, true, 2.0, "2"},          {-1, true, 10.0, "10"},
        {3, false, 1.5, "1.500"},  {-1, false, 1.0, "1.000000"}, {0, true, 100.0, "100"},
        {2, true, -0.25, "-0.25"}, {1, true, 0.04, "0"},         {2, true, 1e20, "100000000000000000000"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(AnsiString::FromDouble(c.decimals, c.trim, c.value).c_str(), c.text) << c.value;
        EXPECT_EQ(String::FromDouble(c.decimals, c.trim, c.value), String(c.text, -1)) << c.value;
    }
    // Longer than the 100-character buffer of the original: still the whole text.
    EXPECT_GT(String::FromDouble(0, false, 1e120).GetLength(), 110u);
}

// Leading whitespace and one sign are accepted, reading stops at the first character that is no
// digit, and a text without digits gives 0.
TEST(NumberTextTest, ReadsNumbers)
{
    struct Case
    {
        const wchar_t* text;
        int asInt;
        int64_t asInt64;
    };
    // ToInt cuts the 64-bit result: 4294967297 is 2^32 + 1 and leaves 1. The clamped INT64_MAX has
    // all its low 32 bits set, which reads as -1, and those of INT64_MIN are all clear, which
    // gives 0.
    const std::vector<Case> cases = {
        {L" 42abc", 42, 42},
        {L"abc", 0, 0},
        {L"-7", -7, -7},
        {L"+12", 12, 12},
        {L"", 0, 0},
        {L"\t\n 3", 3, 3},
        {L"4294967297", 1, 4294967297LL},         // int keeps the low 32 bits
        {L"99999999999999999999", -1, INT64_MAX}, // clamped, then cut
        {L"-99999999999999999999", 0, INT64_MIN},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(String(c.text).ToInt(), c.asInt) << String(c.text).ToInt64();
        EXPECT_EQ(String(c.text).ToInt64(), c.asInt64);
        // Compared with the 64-bit column, so long has to be 64 bits wide on the platform.
        EXPECT_EQ(String(c.text).ToLong(), c.asInt64);
        const AnsiString narrow(c.text, -1);
        EXPECT_EQ(narrow.ToInt(), c.asInt);
        EXPECT_EQ(narrow.ToInt64(), c.asInt64);
    }
    EXPECT_FLOAT_EQ(String(L"2.5x").ToFloat(), 2.5f);
    EXPECT_FLOAT_EQ(AnsiString("-0.125").ToFloat(), -0.125f);
    EXPECT_FLOAT_EQ(AnsiString("abc").ToFloat(), 0.0f);
}

TEST(CharacterClassTest, DigitsLettersAndWhitespace)
{
    // No character breaks the rule in an empty text, so callers that need a number must check for
    // emptiness themselves.
    EXPECT_TRUE(String().IsAllDigits());
    EXPECT_TRUE(AnsiString().IsAllDigits());
    EXPECT_FALSE(String(L"12a").IsAllDigits());
    EXPECT_FALSE(AnsiString("12a").IsAllDigits());
    EXPECT_TRUE(String(L"1\u0663").IsAllDigits()); // any decimal digit
    // The same digit U+0663 in UTF-8; the narrow test goes byte by byte and accepts ASCII digits
    // alone.
    EXPECT_FALSE(AnsiString("1\xD9\xA3").IsAllDigits());
    EXPECT_FALSE(String(std::wstring(1, wchar_t(0x10030))).IsAllDigits()); // not '0' by its low bits

    EXPECT_TRUE(IsWhitespace(L'\n'));
    EXPECT_TRUE(IsWhitespace(wchar_t(0x2028)));
    EXPECT_TRUE(IsLetter(wchar_t(0x00E9)));
    EXPECT_TRUE(IsLetterOrDigit(L'7'));
    EXPECT_FALSE(IsLetterOrDigit(L'-'));
    EXPECT_TRUE(IsWhitespace('\r'));
    EXPECT_TRUE(IsWhitespace(' '));
    EXPECT_FALSE(IsWhitespace('x'));
    EXPECT_TRUE(IsLetter('q'));
    EXPECT_TRUE(IsAlphaNumeric('5'));
    EXPECT_TRUE(IsDigit('5'));
    EXPECT_FALSE(IsLetter(static_cast<char>(0xE9))); // part of a UTF-8 sequence

    EXPECT_TRUE(IsEastAsianWide(wchar_t(0x4E00)));
    // U+FFEF and U+FFF0 lie on either side of a range end, and U+D7A4 is the first code point
    // after the Hangul syllables.
    EXPECT_TRUE(IsEastAsianWide(wchar_t(0xFFEF)));
    EXPECT_FALSE(IsEastAsianWide(wchar_t(0xFFF0)));
    EXPECT_FALSE(IsEastAsianWide(wchar_t(0xD7A4)));
    EXPECT_TRUE(String(L"ab\uAC00").ContainsEastAsianWide());
    EXPECT_FALSE(String(L"abc").ContainsEastAsianWide());
}

TEST(CaseTest, MappingWholeTextsAndCharacters)
{
    // Mapping a whole text can make it longer, as the sharp s turns into two letters. ToUpperChar
    // has room for one character and gives just the first S.
    EXPECT_EQ(String(L"stra\u00dfe").ToUpper(), String(L"STRASSE"));
    EXPECT_EQ(String(L"\u00c9T\u00c9").ToLower(), String(L"\u00e9t\u00e9"));
    EXPECT_EQ(ToUpperChar(wchar_t(0x00DF)), L'S');
    EXPECT_EQ(ToUpperChar(L'a'), L'A');
    EXPECT_EQ(ToLowerChar(L'\u00c9'), L'\u00e9');
    EXPECT_EQ(ToUpperChar(wchar_t(0x1F600)), wchar_t(0x1F600));
    // Whole texts come back one character per code point, supplementary ones included.
    EXPECT_EQ(String(L"\U0001D11E").ToUpper(), String(L"\U0001D11E"));
    EXPECT_EQ(String(L"\U00010428x").ToUpper(), String(L"\U00010400X")); // Deseret, mapped whole

    EXPECT_EQ(AnsiString::ToUpperChar('a'), 'A');
    EXPECT_EQ(AnsiString::ToLowerChar('Q'), 'q');
    EXPECT_EQ(AnsiString::ToUpperChar('1'), '1');
    // Bytes of UTF-8 sequences are left alone, so the text is neither cut nor changed.
    EXPECT_STREQ(AnsiString("caf\xC3\xA9!").ToUpper().c_str(), "CAF\xC3\xA9!");
}

TEST(CaseTest, CaseInsensitiveComparison)
{
    EXPECT_EQ(String(L"abc").CompareNoCase(String(L"ABC")), 0);
    // The result is -1, 0 or 1. Without folding, 'a' would sort after 'A' and this would give 1.
    EXPECT_EQ(String(L"abc").CompareNoCase(String(L"ABD")), -1);
    EXPECT_EQ(String(L"b").CompareNoCase(String(L"A")), 1);
    EXPECT_TRUE(String(L"\u00e9t\u00e9").EqualsNoCase(String(L"\u00c9T\u00c9")));
    EXPECT_TRUE(String(L"Hello").EqualsNoCase(L"hELLO"));
    // A null pointer equals no text here, in contrast to CompareText, which takes null as "".
    EXPECT_FALSE(String(L"Hello").EqualsNoCase(static_cast<const wchar_t*>(nullptr)));
    EXPECT_EQ(CompareTextNoCase(L"x", L"X"), 0);

    EXPECT_EQ(AnsiString("abc").CompareNoCase(AnsiString("ABC")), 0);
    EXPECT_EQ(AnsiString("abc").CompareNoCase(AnsiString("abd")), -1);
    EXPECT_TRUE(AnsiString("MiXeD").EqualsNoCase("mixed"));
    EXPECT_FALSE(AnsiString("MiXeD").EqualsNoCase(AnsiString("mixes")));
}

TEST(CaseTest, EqualsNoCaseAt)
{
    const String text(L"Hello World");
    // The narrow form has no start >= length rule: a count of 0 at the end compares "" with "".
    struct Case
    {
        size_t start, count;
        const wchar_t* other;
        bool equal, narrowEqual;
    };
    // The range must have exactly the length of the other text, so 4 characters of "Hello" don't
    // match "HELLO". It must also lie within the 11 characters: 6 + 6 is 12, so "world!" fails.
    const std::vector<Case> cases = {
        {6, 5, L"world", true, true},    {0, 5, L"HELLO", true, true}, {0, 4, L"HELLO", false, false},
        {6, 6, L"world!", false, false}, {11, 0, L"", false, true},    {0, 5, L"HELL", false, false},
        {20, 1, L"x", false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(text.EqualsNoCaseAt(c.start, c.count, String(c.other)), c.equal) << c.start << "," << c.count;
        const AnsiString narrow("Hello World");
        EXPECT_EQ(narrow.EqualsNoCaseAt(c.start, c.count, AnsiString(c.other, -1)), c.narrowEqual)
            << c.start << "," << c.count;
    }
    // Two empty texts are equal even though the start is not below the length.
    EXPECT_TRUE(String().EqualsNoCaseAt(0, 0, String()));
    EXPECT_TRUE(AnsiString("ab").EqualsNoCaseAt(2, 0, AnsiString()));
}

TEST(OrderingTest, LiteralOrderByUTF16Units)
{
    struct Case
    {
        const wchar_t* a;
        const wchar_t* b;
        int order;
    };
    const std::vector<Case> cases = {
        {L"abc", L"abc", 0},  {L"ab", L"abc", -1},           {L"B", L"a", -1},
        {L"", L"a", -1},      {L"\uFFFF", L"\U0001D11E", 1}, // U+1D11E goes out as D834 DD1E
        {L"\u00e9", L"f", 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CompareText(c.a, c.b), c.order);
        // Swapping the two texts must flip the sign, or sorting would not be consistent.
        EXPECT_EQ(CompareText(c.b, c.a), -c.order);
        // In UTF-8, U+FFFF starts with EF and U+1D11E with F0, so comparing plain bytes would give
        // -1. The narrow form has to order by UTF-16 units as well to match the wide one.
        const AnsiString a(c.a, -1);
        const AnsiString b(c.b, -1);
        EXPECT_EQ(CompareText(a.c_str(), b.c_str()), c.order);
    }
    EXPECT_EQ(CompareText(static_cast<const char*>(nullptr), ""), 0);
    // Bytes that are no UTF-8 still have a place of their own.
    EXPECT_NE(CompareText("a\xFF", "a\xFE"), 0);

    // std::map sorts with operator<, which must follow the literal order: "B" is 0x42 and comes
    // before "a", 0x61.
    std::map<String, int> map;
    map[String(L"b")] = 2;
    map[String(L"a")] = 1;
    map[String(L"B")] = 0;
    std::vector<String> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<String>{String(L"B"), String(L"a"), String(L"b")}));
    EXPECT_TRUE(AnsiString("A") < AnsiString("a"));
}

TEST(TrimTest, TrimAndRemoveWhitespace)
{
    EXPECT_EQ(String(L"  \t\n").Trim().GetLength(), 0u);
    EXPECT_EQ(String(L" a b ").Trim(), String(L"a b"));
    // U+3000 and U+2028 count as whitespace too, not just the ASCII characters.
    EXPECT_EQ(String(L"\u3000x\u2028").Trim(), String(L"x"));
    EXPECT_EQ(String(L"x").Trim(), String(L"x"));
    EXPECT_EQ(StringUtils::RemoveWhitespace(String(L" a\tb\nc ")), String(L"abc"));
    const String plain(L"abc");
    // With nothing to remove, the result shares the representation of its source instead of being
    // a copy.
    EXPECT_EQ(StringUtils::RemoveWhitespace(plain).GetRep(), plain.GetRep());
}

TEST(CodePageTest, WideAndNarrowInEachCodePage)
{
    struct Case
    {
        const wchar_t* text;
        int codePage;
        std::string bytes;
    };
    // Characters that a code page lacks go out as '?'. One literal is split because the letter A
    // is a hex digit and would otherwise be read as part of the escape before it.
    const std::vector<Case> cases = {
        {L"a\u00e9\u20ac", -1, "a\xC3\xA9\xE2\x82\xAC"},
        {L"a\u00e9\u20ac\u3042", 0, "a\xE9\x80?"},
        {L"\u00e9\u00df", 1, "\x8E\xA7"},
        {L"\u3042A", 2,
         "\x82\xA0"
         "A"},
        {L"\u3042\u00e9", 3, "\x82\xA0?"},
        {L"\U0001F600", -1, "\xF0\x9F\x98\x80"}, // a whole character, not its low 16 bits
        {L"A\uF041B", 0, "AAB"},                 // symbol-font characters go out as their low byte
        {L"\x1A\x1C\x7F\u3042", 2, "\x1A\x1C\x7F\x82\xA0"},
        {L"\x1A\x1C\x7F", 3, "\x1A\x1C\x7F"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(std::string(AnsiString(c.text, c.codePage).c_str()), c.bytes) << c.codePage;
        // Back one character per code point (U+1F600 whole, not as its surrogates).
        if (c.bytes.find('?') == std::string::npos && c.codePage != 0)
        {
            // A '?' no longer tells which character it was, and U+F041 went out as a plain 'A', so
            // neither of these cases can be read back.
            EXPECT_EQ(String(c.bytes.c_str(), c.codePage), String(c.text)) << c.codePage;
        }
    }
    EXPECT_TRUE(AnsiString(static_cast<const wchar_t*>(nullptr), -1).IsEmpty());
    EXPECT_TRUE(String(static_cast<const char*>(nullptr), -1).IsEmpty());
    // One broken sequence empties the whole result; the valid "ok " in front is not kept.
    EXPECT_TRUE(String("ok \xC3", -1).IsEmpty()); // invalid in UTF-8
    EXPECT_EQ(String("\x80", 0), String(L"\u20ac"));
}

TEST(CodePageTest, AssignBytesAndPascalStrings)
{
    String text(L"keep");
    // A count of 0 or a null pointer leaves the old text in place, whereas bytes that can't be
    // converted clear it.
    text.AssignBytes("xyz", 0, -1);
    EXPECT_EQ(text, String(L"keep"));
    text.AssignBytes(nullptr, 3, -1);
    EXPECT_EQ(text, String(L"keep"));
    text.AssignBytes("\xC3", 1, -1);
    EXPECT_TRUE(text.IsEmpty());
    text.AssignBytes("\xE9t\xE9", 3, 0);
    EXPECT_EQ(text, String(L"\u00e9t\u00e9"));

    // The first byte is the length in bytes, not characters: 3 covers 'a' and the two bytes of
    // U+00E9, and the 'z' lies beyond it.
    const unsigned char pascal[] = {3, 'a', 0xC3, 0xA9, 'z'};
    text.AssignPascalString(pascal);
    EXPECT_EQ(text, String(L"a\u00e9"));

    unsigned char str255[StringUtils::kStr255Size];
    // The wide form writes at most 254 bytes of text after the length byte, which leaves index 255
    // for a terminating 0.
    String(std::wstring(300, L'x')).ToPascalString(str255);
    EXPECT_EQ(str255[0], 254);
    EXPECT_EQ(str255[254], 'x');
    EXPECT_EQ(str255[255], 0);
    // Whole characters only: 127 two-byte characters fill 254 bytes, the 128th stays out.
    String(std::wstring(128, L'\u00e9')).ToPascalString(str255);
    EXPECT_EQ(str255[0], 254);
    // One byte for the x and 126 two-byte characters make 253; one more would need 255 bytes and
    // is left out whole.
    String(L"x" + std::wstring(127, L'\u00e9')).ToPascalString(str255);
    EXPECT_EQ(str255[0], 253);

    // The narrow form uses all 255 bytes, so a full text has no 0 behind it.
    AnsiString(std::string(300, 'y')).ToPascalString(str255);
    EXPECT_EQ(str255[0], 255);
    EXPECT_EQ(str255[255], 'y');
    AnsiString("hi").ToPascalString(str255);
    EXPECT_EQ(str255[0], 2);
    EXPECT_EQ(str255[2], 'i');
}

TEST(UniCharBufferTest, InlineForOneUnitAndHighOrLowHalves)
{
    // A value above 0xFFFF shows that the buffer takes one 16-bit half of each character and does
    // not split it into surrogates: the low half of 0x12345 is 0x2345.
    const wchar_t one[] = {0x12345};
    UniCharBuffer single(one, 1);
    EXPECT_TRUE(single.IsInline());
    EXPECT_EQ(single.GetUnits()[0], 0x2345);
    const wchar_t two[] = {0x12345, 0x00041};
    // The last argument selects the high halves: 0x12345 gives 1 and 0x41 gives 0. Two units are
    // no longer held inline.
    UniCharBuffer high(two, 2, true);
    EXPECT_FALSE(high.IsInline());
    EXPECT_EQ(high.GetUnits()[0], 0x0001);
    EXPECT_EQ(high.GetUnits()[1], 0x0000);
}
