/*
 * Pins down how numbers turn into text and back: decimal, Roman, letters, hexadecimal, grouped
 * thousands and four-character codes. Many rows hold lenient or odd results for malformed input
 * that callers may see, so a change in one of them is a change in behaviour. Round trips are
 * checked where both directions agree.
 */
#include "Utils/NumberText.h"
#include "Utils/StringParsing.h"

#include <gtest/gtest.h>
#include <string>

using namespace StringUtils;

namespace {
std::wstring W(const Kel::String& s)
{
    // Uses the stored length, so an embedded zero would show up in a comparison instead of cutting
    // the text short.
    return std::wstring(s.c_str(), s.GetLength());
}
} // namespace

TEST(NumberText, FormatsInEachStyle)
{
    // Style 0 is decimal, 1 and 2 are upper and lower case Roman, 3 and 4 lower and upper case
    // letters; 5 gives empty text. Letters repeat instead of counting in base 26: for 28, (28 - 1)
    // % 26 = 1 picks B and (28 - 1) / 26 + 1 = 2 writes it twice. Numbers below 1 become "a",
    // while Roman 0 is empty.
    struct
    {
        int n;
        NumberStyle style;
        const wchar_t* text;
    } cases[] = {
        {4, 0, L"4"},
        {4, 1, L"IV"},
        {4, 2, L"iv"},
        {4, 3, L"d"},
        {4, 4, L"D"},
        {0, 2, L""},
        {1994, 1, L"MCMXCIV"},
        {-5, 0, L"-5"},
        {28, 4, L"BB"},
        {17, 5, L""},
        {3999, 2, L"mmmcmxcix"},
        {4000, 2, L"mmmm"},
        {444, 2, L"cdxliv"},
        {90, 1, L"XC"},
        {1, 3, L"a"},
        {26, 3, L"z"},
        {27, 3, L"aa"},
        {52, 3, L"zz"},
        {53, 3, L"aaa"},
        {0, 3, L"a"},
        {-3, 3, L"a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(W(NumberToText(c.n, c.style)), c.text) << c.n << " style " << c.style;
    // 2 is not a letter style, so the result is empty.
    EXPECT_EQ(W(LettersFromNumber(5, 2)), L"");
}

TEST(NumberText, ReadsInEachStyle)
{
    // Reading ignores case whatever the style says. Style 7 is unknown and gives the largest
    // unsigned value, and a negative decimal wraps around to unsigned.
    struct
    {
        const wchar_t* text;
        NumberStyle style;
        unsigned value;
    } cases[] = {
        {L"xliv", 1, 44},
        {L"XLIV", 2, 44},
        {L"bb", 3, 28},
        {L"BB", 4, 28},
        {L"12ab", 0, 12},
        {L"anything", 7, 0xFFFFFFFFu},
        {L"-7", 0, static_cast<unsigned>(-7)},
        {L"", 3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberFromText(Kel::String(c.text), c.style), c.value) << W(Kel::String(c.text));
}

TEST(NumberText, RomanReadingQuirks)
{
    for (int n = 1; n < 4000; ++n)
        ASSERT_EQ(NumberFromRoman(RomanFromNumber(n)), static_cast<unsigned>(n)) << n;
    // Malformed numerals still give a value: "ic" reads as 1, not 99, and "iiv" as the plain sum 1
    // + 1 + 5. "hello" gives 0 although it contains an l.
    struct
    {
        const wchar_t* text;
        unsigned value;
    } cases[] = {
        {L"iiii", 4}, {L"vx", 5}, {L"ic", 1}, {L"iiv", 7}, {L"viv", 9}, {L"hello", 0}, {L"MMXXIV", 2024},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberFromRoman(Kel::String(c.text)), c.value) << W(Kel::String(c.text));
}

TEST(NumberText, LettersReadOnlyTheFirstCharacterAndLength)
{
    EXPECT_EQ(NumberFromLetters(Kel::String(L"a")), 1u);
    EXPECT_EQ(NumberFromLetters(Kel::String(L"Z")), 26u);
    EXPECT_EQ(NumberFromLetters(Kel::String(L"aa")), 27u);
    // The value is 26 * (length - 1) plus the index of the first letter, so "ab" equals "aa": 26 +
    // 1. A first character that is no letter has index 0, which makes "12" read as 26.
    EXPECT_EQ(NumberFromLetters(Kel::String(L"ab")), 27u);
    EXPECT_EQ(NumberFromLetters(Kel::String(L"12")), 26u);
    EXPECT_EQ(LetterIndex('a'), 1);
    EXPECT_EQ(LetterIndex('Z'), 26);
    EXPECT_EQ(LetterIndex('@'), 0);
    EXPECT_EQ(LetterIndex('\xE9'), 0);
}

TEST(NumberText, HexadecimalText)
{
    EXPECT_EQ(HexValue(Kel::String(L"0x1F")), 31u);
    EXPECT_EQ(HexValue(Kel::String(L"1F")), 31u);
    // HexValue starts after a "0x" wherever it stands, while NumberFromHexOrDecimal below reads
    // "10x5" as decimal and stops at the x.
    EXPECT_EQ(HexValue(Kel::String(L"ab0x10")), 16u);
    EXPECT_EQ(HexValue(Kel::String(L"1g")), 0x10u);
    // Nine digits overflow 32 bits: the leading 1 is lost and the last eight digits stay.
    EXPECT_EQ(HexDigitsValue(Kel::String(L"123456789")), 0x23456789u);
    EXPECT_EQ(W(HexText(255, true)), L"0xFF");
    EXPECT_EQ(W(HexText(0, false)), L"0");
    EXPECT_EQ(W(HexText(0xDEADBEEF, false)), L"DEADBEEF");
    // Blanks inside the text are dropped, leaving 0x10.
    EXPECT_EQ(NumberFromHexOrDecimal(Kel::String(L" 0x 1 0")), 16);
    EXPECT_EQ(NumberFromHexOrDecimal(Kel::String(L"10x5")), 10);
    EXPECT_EQ(NumberFromHexOrDecimal(Kel::String(L"\t-42 ")), -42);
}

TEST(NumberText, ThousandsSeparators)
{
    // The minus sign doesn't count as a digit when grouping. The smallest int is included because
    // its magnitude does not fit an int; it is written as a subtraction for the same reason.
    struct
    {
        int value;
        const wchar_t* text;
    } cases[] = {
        {1234567, L"1,234,567"}, {-1234, L"-1,234"},
        {999, L"999"},           {0, L"0"},
        {1000, L"1,000"},        {-2147483647 - 1, L"-2,147,483,648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(W(FormatWithThousands(c.value)), c.text);
}

TEST(NumberText, DigitStringTests)
{
    // Text must be non-empty and all digits; the signed test also takes one leading minus. Leading
    // zeros are fine.
    struct Case
    {
        const wchar_t* text;
        bool isUnsigned, isSigned;
    };
    const Case cases[] = {
        {L"-12", false, true},
        {L"0042", true, true},
        {L"1-2", false, false},
        {L"", false, false},
        {L"\x0661\x0662", false, false}, // Arabic-Indic digits are not Windows-1252: they read as '?'
        // The whole text is tested, not one line of it.
        {L"abc\n123", false, false},
        {L"123\nabc", false, false},
        {L"123\n", false, false},
        {L"\n-5", false, false},
        {L"12\r\n34", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(c.isUnsigned, IsUnsignedNumberText(Kel::String(c.text)));
        EXPECT_EQ(c.isSigned, IsSignedNumberText(Kel::String(c.text)));
    }
}

TEST(StringParsing, ParseIntKeepsTheLow32BitsOfAnyValue)
{
    // The expected values are each number taken modulo 2^32 as a signed 32-bit int.
    struct Case
    {
        const wchar_t* text;
        int value;
    };
    // 4294967297 is 2^32 + 1 and 18446744073709551617 is 2^64 + 1, so both leave 1. Hexadecimal
    // wraps the same way: 0x1FFFFFFFF keeps 32 one bits, which is -1. Text without digits gives 0.
    const Case cases[] = {
        {L"42", 42},
        {L" 4 2 ", 42},
        {L"+7", 7},
        {L"12ab", 12},
        {L"-", 0},
        {L"abc", 0},
        {L"2147483648", -2147483647 - 1},
        {L"-2147483648", -2147483647 - 1},
        {L"4294967297", 1},
        {L"18446744073709551617", 1}, // past 64 bits: not the 64-bit limit's low bits
        {L"-18446744073709551617", -1},
        {L"99999999999999999999999", -159383553},
        {L"1000000000000000000000000000007", 1073741831},
        {L"0x1F", 31},
        {L"0x1FFFFFFFF", -1},
        {L"0x", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(c.value, ParseInt(Kel::String(c.text)));
    }
}

TEST(NumberText, FourCharacterCodes)
{
    // The zero ends the text: the c behind it is replaced by the filler as well.
    const wchar_t chars[4] = {L'a', L'b', 0, L'c'};
    EXPECT_EQ(W(FourCharCodeText(chars, L' ')), L"ab  ");
    // The first character lands in the highest byte: 0x61, 0x62, then two fillers of 0x20.
    // Characters after the fourth are ignored.
    EXPECT_EQ(FourCharCodeFromText(Kel::String(L"ab"), ' '), 0x61622020u);
    EXPECT_EQ(FourCharCodeFromText(Kel::String(L"TREEX"), ' '), 0x54524545u);
    EXPECT_EQ(W(TextFromFourCharCode(0x54524545u)), L"TREE");
    // Mac Roman: 0x8E is e with acute.
    EXPECT_EQ(FourCharCodeFromText(Kel::String(L"\x00E9t\x00E9"), '_'), 0x8E748E5Fu);
    // Filler is not stripped on the way back, so the underscore stays.
    EXPECT_EQ(W(TextFromFourCharCode(0x8E748E5Fu)), L"\x00E9t\x00E9_");
}
