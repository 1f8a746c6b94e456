/*
 * Checks the conversions between wide strings, platform strings, code-page bytes and
 * length-prefixed Pascal strings. Expected bytes are written out by hand, so the tests fix the
 * exact encoding, what is counted, and whether a terminator is added. Many of the encoders share
 * one protocol: a null buffer measures, and a count that goes in as the capacity comes back as the
 * bytes produced. Platform strings are reference counted, and the ones kept in a variable are
 * released by the test.
 */
#include "Utils/PlatformStrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace StringUtils;
using Kel::String;
using Bytes = std::vector<uint8_t>;

namespace {
std::string Encoded(const wchar_t* text, int codePage, size_t capacity)
{
    std::vector<char> buffer(capacity + 1, '#');
    // The count goes in as the capacity and comes back as the number of bytes written, which sets
    // the length of the result. The extra byte in the buffer keeps it non-empty when the capacity
    // is 0.
    size_t count = capacity;
    EncodeToCodePage(codePage, text, buffer.data(), count);
    return std::string(buffer.data(), count);
}
} // namespace

TEST(PlatformStringsTest, PlatformStringsComeBackOneCharacterPerCodePoint)
{
    // U+1D11E lies above 0xFFFF, so UTF-16 needs two units for it, 0xD834 and 0xDD1E.
    Platform::StringRef clef = ToPlatformString(String(L"\U0001D11E"));
    const String back = FromPlatformString(clef);
    ASSERT_EQ(back.GetLength(), 1u); // the pair is joined, never two surrogates in a string
    EXPECT_EQ(back[0], 0x1D11E);
    // The vector form keeps the UTF-16 units apart and ends with a zero, unlike the string form
    // above.
    EXPECT_EQ(PlatformStringToWideVector(clef), (std::vector<wchar_t>{0xD834, 0xDD1E, 0}));
    Platform::ReleaseString(clef);
    // A surrogate that is not half of a pair stays as the unit it is.
    const char16_t lone[] = {0xDD1E, u'x', 0xD834};
    Platform::StringRef loneString = Platform::CreateString(lone, 3);
    EXPECT_EQ(FromPlatformString(loneString), String(std::wstring{wchar_t(0xDD1E), L'x', wchar_t(0xD834)}));
    Platform::ReleaseString(loneString);

    EXPECT_TRUE(FromPlatformString(nullptr).IsEmpty());
    EXPECT_TRUE(PlatformStringToWideVector(nullptr).empty());
    EXPECT_TRUE(FromPlatformStringNormalised(nullptr).IsEmpty());
    // The letter e followed by a combining acute accent is composed into the single character
    // U+00E9.
    EXPECT_EQ(FromPlatformStringNormalised(ToPlatformString(L"e\u0301")), String(L"\u00e9"));

    // The platform string holds three units, but conversion stops at the embedded zero.
    const char16_t withNul[] = {u'a', 0, u'b'};
    Platform::StringRef cut = Platform::CreateString(withNul, 3);
    EXPECT_EQ(FromPlatformString(cut), String(L"a"));
    Platform::ReleaseString(cut);

    EXPECT_EQ(ToPlatformString("\xC3"), nullptr); // not UTF-8
    // On bytes that cannot be decoded the mutable variant gives an empty string where the plain
    // one gives null, and that string still has to be released.
    Platform::StringRef mutableEmpty = ToMutablePlatformString("\xC3");
    ASSERT_NE(mutableEmpty, nullptr);
    EXPECT_EQ(Platform::GetLength(mutableEmpty), 0u);
    Platform::ReleaseString(mutableEmpty);
    Platform::StringRef narrow = ToMutablePlatformString("caf\xC3\xA9");
    EXPECT_EQ(FromPlatformString(narrow), String(L"caf\u00e9"));
    Platform::ReleaseString(narrow);
}

TEST(PlatformStringsTest, CodePageTable)
{
    EXPECT_EQ(CodePageToEncoding(-1), Platform::kEncodingUTF8);
    EXPECT_EQ(CodePageToEncoding(0), Platform::kEncodingWindowsLatin1);
    EXPECT_EQ(CodePageToEncoding(1), Platform::kEncodingMacRoman);
    EXPECT_EQ(CodePageToEncoding(2), Platform::kEncodingDOSJapanese);
    EXPECT_EQ(CodePageToEncoding(3), Platform::kEncodingMacJapanese);
    // The table ends at 3, so 4 is the first number without an encoding.
    EXPECT_EQ(CodePageToEncoding(4), Platform::kEncodingInvalid);
}

TEST(PlatformStringsTest, PlainConversionMeasuresAndWritesWholeCharacters)
{
    const wchar_t text[] = L"a\u00e9\u3042";
    size_t count = 99;
    // With a null buffer the call measures: 1 + 2 + 3 bytes in UTF-8 make 6.
    ConvertToCodePage(-1, text, 3, nullptr, 0, count);
    EXPECT_EQ(count, 6u);
    char buffer[8] = {};
    ConvertToCodePage(-1, text, 3, buffer, 5, count);
    EXPECT_EQ(count, 3u); // the three-byte character does not fit whole
    EXPECT_EQ(std::string(buffer, 3), "a\xC3\xA9");
    // The encoding passed last decides here. Mac Roman has 0x8E for the accented e and nothing for
    // the Japanese letter, which becomes a question mark.
    ConvertToCodePage(-3, text, 3, buffer, 8, count, Platform::kEncodingMacRoman);
    EXPECT_EQ(std::string(buffer, count), "a\x8E?");
}

TEST(PlatformStringsTest, RunConversionPassesSymbolFontCharacters)
{
    // U+F041 is a private-use character whose low byte, 0x41, is written as it is, giving the
    // second A. The B is a separate letter, since the escape takes four digits.
    EXPECT_EQ(Encoded(L"A\uF041B", 0, 10), "AAB");
    EXPECT_EQ(Encoded(L"A\uF041B", 0, 2), "AA");
    // The low byte 0xE9 goes out raw even under UTF-8, while the ordinary accented letter is
    // encoded as two bytes.
    EXPECT_EQ(Encoded(L"\uF0E9\u00e9", -1, 10), "\xE9\xC3\xA9");
    EXPECT_EQ(Encoded(L"xyz", 0, 0), "");
    size_t needed = 0;
    EncodeToCodePage(-1, L"A\uF041\u00e9", nullptr, needed);
    // One byte for A, one for the symbol character and two for the accented letter.
    EXPECT_EQ(needed, 4u);
}

TEST(PlatformStringsTest, BuffersPathsAndPascalStrings)
{
    char buffer[16];
    size_t count = 0;
    EncodeToBuffer(String(L"a\uF041\u00e9"), nullptr, count, -1);
    EXPECT_EQ(count, 6u); // the plain conversion, without the symbol-font rule
    // The count is the capacity going in and the text length coming out. The buffer was not
    // initialised, so the terminator that the string comparison needs comes from the call.
    count = 10;
    EncodeToBuffer(String(L"ab"), buffer, count, 0);
    EXPECT_EQ(count, 2u);
    EXPECT_STREQ(buffer, "ab");

    std::memset(buffer, '#', sizeof buffer);
    // One byte has room for the terminator alone, so nothing is encoded and the second byte must
    // stay untouched.
    EXPECT_EQ(EncodeToPathBuffer(String(L"/tmp"), buffer, 1), 0u);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], '#');
    EXPECT_EQ(EncodeToPathBuffer(String(L"/tmp/\u00e9"), buffer, sizeof buffer), 7u);
    EXPECT_STREQ(buffer, "/tmp/\xC3\xA9");
    EXPECT_EQ(EncodeToPathBuffer(String(L"x"), nullptr, 5), 0u);

    unsigned char str255[kStr255Size];
    // The length byte sits at index 0, the text at 1 to 254 and a closing zero at 255, so 300
    // letters are cut to 254.
    EXPECT_EQ(EncodeToPascalString(String(std::wstring(300, L'q')), str255, 0), 254u);
    EXPECT_EQ(str255[0], 254);
    EXPECT_EQ(str255[254], 'q');
    EXPECT_EQ(str255[255], 0);
    EXPECT_EQ(EncodeToPascalStringInEncoding(String(L"\u00e9"), str255, Platform::kEncodingMacRoman), 1u);
    EXPECT_EQ(str255[1], 0x8E);
    // Code page 1 is Mac Roman in the table above, so both readers decode 0x8E alike.
    EXPECT_EQ(StringFromPascalString(str255, 1), String(L"\u00e9"));
    EXPECT_EQ(DecodeFromPascalBytes(str255, Platform::kEncodingMacRoman), String(L"\u00e9"));
    ToStr255(String(L"\u00e9"), str255);
    EXPECT_EQ(StringFromPascalString(str255), String(L"\u00e9"));
    ToStr255("abc", str255);
    EXPECT_STREQ(AnsiFromPascalString(str255).c_str(), "abc");
}

TEST(PlatformStringsTest, BytesOfTexts)
{
    size_t length = 99;
    // The vector includes a terminator, but the reported length does not.
    EXPECT_EQ(EncodeToBytes(String(L"\u00e9"), &length), (Bytes{0xC3, 0xA9, 0}));
    EXPECT_EQ(length, 2u);
    length = 99;
    EXPECT_TRUE(EncodeToBytes(String(), &length).empty());
    // An empty text returns before the length is written, so callers must set it beforehand.
    EXPECT_EQ(length, 99u);
    EXPECT_EQ(EncodeToBytes(String(L"a\u3042"), nullptr, static_cast<int>(Platform::kEncodingWindowsLatin1)),
              (Bytes{'a', '?', 0}));
    // In code page 2 the Japanese letter takes two bytes, and this form adds no terminator.
    EXPECT_EQ(EncodeToCodePage2Vector(String(L"\u3042a")), (Bytes{0x82, 0xA0, 'a'}));

    // 0xC3 needs a continuation byte and 0x28 is not one, so the whole text is rejected.
    EXPECT_TRUE(DecodeFromBytes("\xC3\x28", 2, Platform::kEncodingUTF8).IsEmpty());
    EXPECT_EQ(DecodeFromBytes("ab\0c", 4, Platform::kEncodingUTF8), String(L"ab"));
    EXPECT_EQ(StringFromSystemCText("caf\xC3\xA9"), String(L"caf\u00e9"));
    EXPECT_TRUE(StringFromSystemCText(nullptr).IsEmpty());
    EXPECT_EQ(StringFromCodePage2(std::string("\x82\xA0\0x", 4)), String(L"\u3042"));
    const char sjis[] = "\x82\xA0Z";
    EXPECT_EQ(StringFromCodePage2Range(sjis, sjis + 3), String(L"\u3042Z"));
    EXPECT_TRUE(StringFromCodePage2Range(sjis, sjis).IsEmpty());
}

TEST(PlatformStringsTest, SmallConstructorsAndCopies)
{
    const char bytes[] = {'a', 'b', 0, 'c'};
    EXPECT_STREQ(AnsiFromRange(bytes, bytes + 4).c_str(), "ab");
    EXPECT_STREQ(AnsiFromRange(bytes, bytes + 1).c_str(), "a"); // never past the range
    EXPECT_TRUE(AnsiFromRange(bytes, bytes).IsEmpty());
    const wchar_t wide[] = {L'x', L'y', 0, L'z'};
    EXPECT_EQ(StringFromRange(wide, wide + 4), String(L"xy"));
    EXPECT_TRUE(StringFromRange(wide, wide).IsEmpty());
    EXPECT_STREQ(AnsiFromBytes("hello", 3).c_str(), "hel");
    const unsigned char pascal[] = {2, 'o', 'k', 'x'};
    EXPECT_STREQ(AnsiFromPascalString(reinterpret_cast<const char*>(pascal)).c_str(), "ok");

    // The raw bytes cover the letter and the terminating zero, both of wchar_t size.
    EXPECT_EQ(RawBytesOfString(String(L"A")).size(), 2 * sizeof(wchar_t));
    EXPECT_EQ(RawBytesOfString(String(L"A"))[0], 'A');
    EXPECT_EQ(RawBytesOfAnsi(AnsiString("hi")), (Bytes{'h', 'i', 0}));

    char out[8] = {};
    CopyAnsiBytes(AnsiString("abc"), out);
    EXPECT_STREQ(out, "abc");
    CopyAnsiBytes(AnsiString("abc"), nullptr);
    size_t length = 0;
    // A null target turns the call into a measurement; with a buffer, the incoming length limits
    // the copy.
    CopyAnsiBytesLimited(AnsiString("abcdef"), nullptr, length);
    EXPECT_EQ(length, 6u);
    char limited[8] = {};
    length = 2;
    CopyAnsiBytesLimited(AnsiString("xyz"), limited, length);
    EXPECT_EQ(length, 2u);
    EXPECT_STREQ(limited, "xy");

    EXPECT_EQ(CountCharacter(String(L"banana"), L'a'), 3u);
    EXPECT_TRUE(WideTextEquals(L"a", L"a"));
    EXPECT_FALSE(WideTextEquals(L"a", L"b"));
    EXPECT_TRUE(WideTextEquals(nullptr, L""));
}
