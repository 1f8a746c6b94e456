/*
 * Checks conversions between wide text and UTF-8, UTF-16BE and code pages, then number parsing,
 * tokenizing and joining of standard strings, and file calls that take wide paths. Most tests
 * compare exact bytes or characters, with expected values written out by hand. Wide text holds one
 * code point per 32-bit character, so surrogates appear in it only as damage or as pairs to be
 * joined. A recurring question is what happens to bad input: the decoders skip or replace it,
 * while the code page conversion and the path calls refuse it as a whole.
 */
#include "Utils/ByteBuffer.h"
#include "Utils/StdStringFunctions.h"
#include "Utils/TextEncodings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const ByteBuffer& buffer)
{
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

std::wstring CharsOf(const ByteBuffer& buffer)
{
    // The decoders write wchar_t values into the byte buffer, so its length is in bytes and is
    // divided by the character size: 12 bytes are three 32-bit characters.
    return std::wstring(reinterpret_cast<const wchar_t*>(buffer.GetData()),
                        static_cast<size_t>(buffer.GetLength()) / sizeof(wchar_t));
}

} // namespace

TEST(UTF8Test, EncodesCodePointsNeverCESU8)
{
    struct Case
    {
        std::wstring chars;
        Bytes bytes;
    };
    // Together these two stand for 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. In the case with low
    // before high they do not form a pair, and each becomes its own U+FFFD.
    const wchar_t high = 0xD83D, low = 0xDE00;
    const std::vector<Case> cases = {
        {L"A", {0x41}},
        {L"\u00e9", {0xC3, 0xA9}},
        {L"\u07ff", {0xDF, 0xBF}},
        {L"\u20ac", {0xE2, 0x82, 0xAC}},
        {L"\U0001F600", {0xF0, 0x9F, 0x98, 0x80}},
        {L"\U0010FFFF", {0xF4, 0x8F, 0xBF, 0xBF}},
        // A pair of surrogates in a text is the one character it stands for ...
        {{high, low}, {0xF0, 0x9F, 0x98, 0x80}},
        // ... any other surrogate, and any value that is no character, is U+FFFD.
        {{high}, {0xEF, 0xBF, 0xBD}},
        {{low, high, L'x'}, {0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 'x'}},
        {{wchar_t(0x110000)}, {0xEF, 0xBF, 0xBD}},
        {{wchar_t(-1)}, {0xEF, 0xBF, 0xBD}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        ByteBuffer buffer;
        // Replacing a bad character does not count as failure, so the result is true for each
        // case, the lone surrogates included.
        EXPECT_TRUE(EncodeUTF8(c.chars.data(), c.chars.size(), buffer));
        EXPECT_EQ(BytesOf(buffer), c.bytes);
    }
}

// The expected characters are the answers of an independent decoder (Python's codecs,
// errors "ignore" and "replace"), written in as constants.
TEST(UTF8Test, DecodesWellFormedSequencesAndSkipsEachBadOne)
{
    struct Case
    {
        Bytes bytes;
        std::wstring skipped;  // DecodeUTF8
        std::wstring replaced; // DecodeUTF8Replacing
        bool clean;
    };
    const std::wstring bad(1, L'\uFFFD');
    // The number of U+FFFD follows one rule: a sequence that began well and was cut short counts
    // once, while a byte that cannot continue the one before it counts by itself. F0 9F 98 before
    // "A" is one bad sequence. E0 80 80 is three, as 80 may not follow E0, and ED A0 80 is three,
    // as A0 after ED would begin a surrogate.
    const std::vector<Case> cases = {
        {{0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}, L"A\u00e9\u20ac", L"A\u00e9\u20ac", true},
        {{}, L"", L"", true},
        {{0xF0, 0x9F, 0x98, 0x80, 0x41}, L"\U0001F600A", L"\U0001F600A", true},
        {{0x61, 0x64, 0xF0, 0x9F, 0x98, 0x80, 0x6D, 0x69, 0x6E}, L"ad\U0001F600min", L"ad\U0001F600min", true},
        // The first and last code point of each length, and around the surrogates.
        {{0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF, 0xF0, 0x90, 0x80, 0x80, 0xF4, 0x8F, 0xBF,
          0xBF},
         L"\x7f\u0080\u07ff\u0800\uffff\U00010000\U0010FFFF",
         L"\x7f\u0080\u07ff\u0800\uffff\U00010000\U0010FFFF",
         true},
        {{0xED, 0x9F, 0xBF, 0xEE, 0x80, 0x80}, L"\ud7ff\ue000", L"\ud7ff\ue000", true},
        // Overlong forms: never U+0000 or any other character.
        {{0xC0, 0x80, 0x43}, L"C", bad + bad + L"C", false},
        {{0xC1, 0xBF}, L"", bad + bad, false},
        {{0xE0, 0x80, 0x80}, L"", bad + bad + bad, false},
        {{0xE0, 0x9F, 0xBF}, L"", bad + bad + bad, false},
        {{0xF0, 0x80, 0x80, 0x80}, L"", bad + bad + bad + bad, false},
        {{0xF0, 0x8F, 0xBF, 0xBF}, L"", bad + bad + bad + bad, false},
        // Encoded surrogates, alone or as a pair (CESU-8), and values past U+10FFFF.
        {{0xED, 0xA0, 0x80}, L"", bad + bad + bad, false},
        {{0xED, 0xBF, 0xBF}, L"", bad + bad + bad, false},
        {{0xED, 0xA0, 0x80, 0xED, 0xB0, 0x80}, L"", bad + bad + bad + bad + bad + bad, false},
        {{0xF4, 0x90, 0x80, 0x80}, L"", bad + bad + bad + bad, false},
        {{0xF5, 0x80, 0x80, 0x80}, L"", bad + bad + bad + bad, false},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, L"", bad + bad + bad + bad + bad, false},
        {{0xFE, 0xFF}, L"", bad + bad, false},
        // A lead byte without its continuation bytes skips only what it began.
        {{0xF0, 0x41, 0x42, 0x43}, L"ABC", bad + L"ABC", false},
        {{0xF0, 0x9F, 0x98}, L"", bad, false},
        {{0xF0, 0x9F, 0x98, 0x41}, L"A", bad + L"A", false},
        {{0xE2, 0x82, 0x41}, L"A", bad + L"A", false},
        {{0xE2, 0x41}, L"A", bad + L"A", false},
        {{0xC3, 0x41}, L"A", bad + L"A", false},
        {{0x41, 0xC3}, L"A", L"A" + bad, false},
        {{0x80, 0xBF, 0x42}, L"B", bad + bad + L"B", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // Exactly the bytes of the case, so that a read past them shows under the sanitizer.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.bytes.size() + 1]);
        std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
        ByteBuffer skipped, replaced;
        // The return value only reports whether the input was well formed. Both decoders deliver
        // their characters even when it is false.
        EXPECT_EQ(DecodeUTF8(exact.get(), c.bytes.size(), skipped), c.clean);
        EXPECT_EQ(CharsOf(skipped), c.skipped);
        EXPECT_EQ(DecodeUTF8Replacing(exact.get(), c.bytes.size(), replaced), c.clean);
        EXPECT_EQ(CharsOf(replaced), c.replaced);

        // Built from a range and passed with its size, so a NUL byte would not shorten the input.
        const std::string text(c.bytes.begin(), c.bytes.end());
        Kel::String string;
        EXPECT_EQ(DecodeUTF8ToString(text.data(), text.size(), string), c.clean);
        EXPECT_EQ(std::wstring(string.c_str()), c.skipped);
        // The same string receives the second result, so the call must replace the text of the
        // first one.
        EXPECT_EQ(DecodeUTF8ToStringReplacing(text.data(), text.size(), string), c.clean);
        EXPECT_EQ(std::wstring(string.c_str()), c.replaced);
        // Repairing UTF-8 must give the same bytes as decoding with replacement and encoding
        // again.
        EXPECT_EQ(ReplaceBadUTF8(text), WStringToUTF8(c.replaced));
    }
}

TEST(UTF8Test, StringFormsRoundTrip)
{
    const Kel::String text(L"Gr\u00fc\u00dfe \u20ac \u3042 \U0001F600");
    const AnsiString utf8 = StringToUTF8(text);
    // The literal is split before the "e", which would otherwise be read as another digit of the
    // hex escape.
    EXPECT_STREQ(utf8.c_str(), "Gr\xC3\xBC\xC3\x9F"
                               "e \xE2\x82\xAC \xE3\x81\x82 \xF0\x9F\x98\x80");
    Kel::String back;
    EXPECT_TRUE(UTF8ToString(utf8, back));
    EXPECT_EQ(back, text);
    // One 32-bit code point per character, also when built through the code pages.
    EXPECT_EQ(back.GetLength(), 11u);
    EXPECT_EQ(Kel::String(utf8.c_str(), -1), text);

    std::wstring wide;
    EXPECT_TRUE(UTF8ToWString(WStringToUTF8(L"x\u00e9\U0001F600"), wide));
    EXPECT_EQ(wide, L"x\u00e9\U0001F600");
    // A bad end makes the result false, but the characters decoded before it are still stored,
    // replacing the old text.
    EXPECT_FALSE(UTF8ToWString(std::string("a\xC3"), wide));
    EXPECT_EQ(wide, L"a");

    Kel::String decoded(L"old");
    // A null pointer is allowed together with length 0; the old text is cleared and the result is
    // true.
    EXPECT_TRUE(DecodeUTF8ToString(nullptr, 0, decoded));
    EXPECT_TRUE(decoded.IsEmpty());
    // An overlong NUL is a bad sequence, not a character that would end the text.
    EXPECT_FALSE(DecodeUTF8ToString("ab\xC0\x80"
                                    "cd",
                                    6, decoded));
    // Of the six bytes, C0 and 80 are dropped and the text goes on behind them. The literal is
    // split because "c" and "d" are hex digits.
    EXPECT_EQ(decoded, Kel::String(L"abcd"));

    ByteBuffer buffer;
    buffer.AppendText("<");
    // AppendUTF8 adds behind what the buffer already holds, so the "<" stays in front.
    EXPECT_TRUE(AppendUTF8(Kel::String(L"\u00e9"), buffer));
    EXPECT_EQ(BytesOf(buffer), (Bytes{'<', 0xC3, 0xA9}));
    EXPECT_TRUE(StringToUTF8(Kel::String()).IsEmpty());
    EXPECT_EQ(ReplaceBadUTF8(""), "");
}

TEST(UTF16BETest, PairsSurrogatesBothWays)
{
    // Six units and one odd byte. D834 followed by DD1E is 0x10000 + 0x34 * 0x400 + 0x11E =
    // 0x1D11E. The second DD1E has no high half before it and the last D834 no low half after it.
    const uint8_t bytes[] = {0x00, 0x41, 0x30, 0x42, 0xD8, 0x34, 0xDD, 0x1E, 0xDD, 0x1E, 0xD8, 0x34, 0x99};
    const Kel::String text = StringFromUTF16BE(bytes, sizeof bytes);
    // The odd last byte is ignored; a pair is one character, lone surrogates stay units.
    EXPECT_EQ(std::wstring(text.c_str()), (std::wstring{L'A', 0x3042, 0x1D11E, 0xDD1E, 0xD834}));
    EXPECT_EQ(StringFromUTF16BE(bytes, 3).GetLength(), 1u);
    // Three bytes from offset 4 are D8 34 DD. Only half of the low surrogate lies within the
    // length, so the high one stays alone and the byte after the range must not be used.
    EXPECT_EQ(StringFromUTF16BE(bytes + 4, 3), Kel::String(std::wstring(1, wchar_t(0xD834))));
    const uint8_t withNul[] = {0x00, 0x41, 0x00, 0x00, 0x00, 0x42};
    // The NUL unit in the middle ends the text, as in the other string constructions.
    EXPECT_EQ(StringFromUTF16BE(withNul, sizeof withNul), Kel::String(L"A"));

    unsigned int count = 0;
    // The caller owns the returned array and frees it with delete[]. The count is in bytes, here
    // 16.
    std::unique_ptr<unsigned char[]> out(StringToUTF16BE(
        Kel::String(std::wstring{L'A', 0x3042, 0x1F600, 0xD800, 0xD83D, 0xDE00, wchar_t(0x110000)}), count));
    // Encoding repairs differently from UTF-8: a lone surrogate or a value past U+10FFFF becomes
    // "?". D800 is followed by another high surrogate and so stays alone, while D83D and DE00
    // after it are kept as a pair.
    EXPECT_EQ(Bytes(out.get(), out.get() + count),
              (Bytes{0x00, 0x41, 0x30, 0x42, 0xD8, 0x3D, 0xDE, 0x00, 0x00, '?', 0xD8, 0x3D, 0xDE, 0x00, 0x00, '?'}));

    uint8_t swapped[5] = {0, 0, 0, 0, 0xEE};
    const uint8_t source[5] = {1, 2, 3, 4, 5};
    SwapBytePairs(source, swapped, 5);
    // Only whole pairs are swapped. The fifth target byte keeps its old value, so the odd source
    // byte is not copied.
    EXPECT_EQ(Bytes(swapped, swapped + 5), (Bytes{2, 1, 4, 3, 0xEE}));
}

TEST(UTF16BETest, RandomTextStaysInRangeAndRepeatsPerSeed)
{
    wchar_t a[200];
    wchar_t b[200];
    // The arrays are not initialised, so comparing 200 characters also requires that both calls
    // write the full length.
    MakeRandomUnicodeText(7, 0x20, a, 200);
    MakeRandomUnicodeText(7, 0x20, b, 200);
    for (size_t i = 0; i < 200; ++i)
    {
        EXPECT_EQ(a[i], b[i]);
        // The second argument is the lowest character allowed. The upper limit and the gap for
        // surrogates mean that each value is a code point of a single UTF-16 unit.
        EXPECT_GE(a[i], 0x20);
        EXPECT_LE(a[i], 0xFFFF);
        EXPECT_FALSE(a[i] >= 0xD800 && a[i] <= 0xDFFF);
    }
}

TEST(StdStringTest, NumbersAndNullSafeParsing)
{
    EXPECT_EQ(StringFromInt(-42), "-42");
    // This value is above the signed 32-bit range, so formatting it as an int would print a
    // negative number.
    EXPECT_EQ(StringFromUInt(4000000000u), "4000000000");
    EXPECT_EQ(StringFromInt64(-9000000000LL), "-9000000000");
    EXPECT_EQ(StringFromUInt64(18446744073709551615ULL), "18446744073709551615");
    EXPECT_EQ(WStringFromInt(-7), L"-7");
    EXPECT_EQ(WStringFromUInt64(12345678901ULL), L"12345678901");
    // A null pointer is read as 0, which the C library functions do not allow.
    EXPECT_EQ(IntFromString(nullptr), 0);
    // Leading spaces are skipped and reading stops at the first character that is no digit.
    EXPECT_EQ(IntFromString(" 12ab"), 12);
    EXPECT_EQ(Int64FromString("-9000000000"), -9000000000LL);
    EXPECT_EQ(UInt64FromString("18446744073709551615"), 18446744073709551615ULL);
    EXPECT_EQ(LongFromString(L"  -15x"), -15);
    EXPECT_EQ(Int64FromString(static_cast<const wchar_t*>(nullptr)), 0);
    EXPECT_EQ(UInt64FromString(L"77"), 77u);
}

TEST(StdStringTest, TokenizeFindAndJoin)
{
    struct Case
    {
        std::string text;
        bool dropEmpty;
        std::vector<std::string> parts;
    };
    const std::vector<Case> cases = {
        {"a,,b", false, {"a", "", "b"}},
        {"a,,b", true, {"a", "b"}},
        {"a,", false, {"a", ""}},
        {",a", false, {"", "a"}},
        {"", false, {}},
        {"a;b,c", false, {"a", "b", "c"}},
    };
    for (const Case& c : cases)
    {
        // The old element must vanish, also for the empty text, whose result is an empty vector.
        std::vector<std::string> parts{"stale"};
        Tokenize(c.text, ",;", parts, c.dropEmpty);
        EXPECT_EQ(parts, c.parts) << c.text;
    }
    std::vector<std::wstring> wide;
    Tokenize(std::wstring(L"x y"), std::wstring(L" "), wide);
    EXPECT_EQ(wide, (std::vector<std::wstring>{L"x", L"y"}));

    EXPECT_EQ(FindFirstOf(std::string("abc,d"), ",", 0), 3u);
    // When nothing is found the result is the length of the text, not npos, so a caller can use it
    // directly as the end of the last part.
    EXPECT_EQ(FindFirstOf(std::string("abc"), ",", 1), 3u);
    EXPECT_EQ(FindFirstOf(std::wstring(L",b"), L",", 0), 0u);

    const std::vector<std::string> one{"only"};
    // The separator goes only between elements, so a single element comes back without one and an
    // empty range gives an empty text.
    EXPECT_EQ(Join(one.begin(), one.end(), std::string(", ")), "only");
    const std::vector<std::wstring> three{L"a", L"b", L"c"};
    EXPECT_EQ(Join(three.begin(), three.end(), std::wstring(L"-")), L"a-b-c");
    const std::vector<Kel::String> none;
    EXPECT_TRUE(StringUtils::Join(none.begin(), none.end(), Kel::String(L";")).IsEmpty());
    const std::vector<Kel::String> texts{Kel::String(L"x"), Kel::String(L"y")};
    EXPECT_EQ(StringUtils::Join(texts.begin(), texts.end(), Kel::String(L";;")), Kel::String(L"x;;y"));
}

TEST(StdStringTest, CodePageConversions)
{
    // In code page 0 the euro sign is the single byte 80. The last character has no code there and
    // becomes "?".
    EXPECT_EQ(StringFromWString(L"a\u00e9\u20ac\u3042", 0), "a\xE9\x80?");
    // Code page -1 is UTF-8, so the same character takes two bytes instead of one.
    EXPECT_EQ(StringFromWString(L"\u00e9", -1), "\xC3\xA9");
    EXPECT_EQ(WStringFromString("a\xE9\x80", 0), L"a\u00e9\u20ac");
    EXPECT_EQ(WStringFromString("\x82\xA0", 2), L"\u3042");
    // One bad byte empties the whole result, unlike DecodeUTF8, which would keep the text before
    // it.
    EXPECT_EQ(WStringFromString("bad \xC3", -1), L""); // not valid in the code page
}

TEST(WidePathTest, CallsActOnTheWholePathOnly)
{
    const std::string dir = std::getenv("TMPDIR");
    const Kel::String path = Kel::String((std::wstring(dir.begin(), dir.end()) + L"/caf\u00e9.txt").c_str());
    std::FILE* f = OpenPath(path.c_str(), L"w");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    struct stat info;
    EXPECT_EQ(StatPath(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 1);
    // Opens the file again by its UTF-8 name through the standard call, which proves that the wide
    // path was encoded as C3 A9 and not in some other way.
    std::FILE* check = std::fopen((dir + "/caf\xC3\xA9.txt").c_str(), "r");
    EXPECT_NE(check, nullptr);
    if (check != nullptr)
        std::fclose(check);
    EXPECT_EQ(RemovePath(path.c_str()), 0);
    // After the removal the status call must fail, which shows that RemovePath acted on this very
    // file.
    EXPECT_NE(StatPath(path.c_str(), &info), 0);

    // 255 bytes would be cut to 254: refused instead of naming a shorter path.
    const std::wstring longPath = std::wstring(dir.begin(), dir.end()) + L"/" + std::wstring(300, L'a');
    // A successful call does not reset errno, so it is cleared before each check; otherwise an
    // older error could pass for the expected one.
    errno = 0;
    EXPECT_EQ(OpenPath(longPath.c_str(), L"w"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    errno = 0;
    // The same refusal matters more here, since a shortened path could delete a different file.
    EXPECT_EQ(RemovePath(longPath.c_str()), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    // A lone surrogate has no UTF-8 form. The call fails with EILSEQ instead of opening a file
    // under a name with a replacement character.
    const std::wstring lone = std::wstring(dir.begin(), dir.end()) + L"/x" + wchar_t(0xD800);
    errno = 0;
    EXPECT_EQ(OpenPath(lone.c_str(), L"w"), nullptr);
    EXPECT_EQ(errno, EILSEQ);
    EXPECT_EQ(RemovePath(nullptr), -1);
    errno = 0;
    // The path is valid, so the error comes from the mode: one of twelve characters is refused,
    // not cut to a shorter mode.
    EXPECT_EQ(OpenPath(path.c_str(), L"wwwwwwwwwwww"), nullptr);
    EXPECT_EQ(errno, EINVAL);
}
