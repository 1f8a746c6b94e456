#include "Utils/ByteBuffer.h"
#include "Utils/StdStringFunctions.h"
#include "Utils/TextEncodings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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
    return std::wstring(reinterpret_cast<const wchar_t*>(buffer.GetData()),
                        static_cast<size_t>(buffer.GetLength()) / sizeof(wchar_t));
}

} // namespace

TEST(UTF8Test, EncodesOneToFourByteForms)
{
    struct Case
    {
        wchar_t c;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {L'A', {0x41}},
        {0x00E9, {0xC3, 0xA9}},
        {0x07FF, {0xDF, 0xBF}},
        {0x20AC, {0xE2, 0x82, 0xAC}},
        {0xD800, {0xED, 0xA0, 0x80}}, // surrogates like any three-byte value
        {0x1F600, {0xF0, 0x9F, 0x98, 0x80}},
        {0x110000, {'?'}},
        {-1, {'?'}},
    };
    for (const Case& c : cases)
    {
        ByteBuffer buffer;
        EXPECT_TRUE(EncodeUTF8(&c.c, 1, buffer));
        EXPECT_EQ(BytesOf(buffer), c.bytes) << std::hex << c.c;
    }
}

TEST(UTF8Test, DecodesAndSkipsBadSequences)
{
    struct Case
    {
        Bytes bytes;
        std::wstring chars;
        bool clean;
    };
    const std::vector<Case> cases = {
        {{0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}, L"A\u00e9\u20ac", true},
        {{}, L"", true},
        {{0xF0, 0x9F, 0x98, 0x80, 0x41}, L"A", false}, // four-byte forms are skipped whole
        {{0xF0, 0x9F}, L"", false},                    // ... or the rest of the data
        {{0xE2, 0x82, 0x41}, L"A", false},             // lead and first continuation skipped
        {{0xE2, 0x41}, L"A", false},
        {{0xC3, 0x41}, L"A", false},
        {{0x41, 0xC3}, L"A", false},                               // lone lead at the end
        {{0x80, 0xBF, 0x42}, L"B", false},                         // stray continuations
        {{0xC0, 0x80, 0x43}, std::wstring(1, L'\0') + L"C", true}, // overlong, as written
        {{0xED, 0xA0, 0x80}, std::wstring(1, wchar_t(0xD800)), true},
    };
    for (const Case& c : cases)
    {
        ByteBuffer buffer;
        EXPECT_EQ(DecodeUTF8(c.bytes.data(), c.bytes.size(), buffer), c.clean);
        EXPECT_EQ(CharsOf(buffer), c.chars);
    }
}

TEST(UTF8Test, StringFormsRoundTrip)
{
    const Kel::String text(L"Gr\u00fc\u00dfe \u20ac \u3042");
    const AnsiString utf8 = StringToUTF8(text);
    EXPECT_STREQ(utf8.c_str(), "Gr\xC3\xBC\xC3\x9F"
                               "e \xE2\x82\xAC \xE3\x81\x82");
    Kel::String back;
    EXPECT_TRUE(UTF8ToString(utf8, back));
    EXPECT_EQ(back, text);

    std::wstring wide;
    EXPECT_TRUE(UTF8ToWString(WStringToUTF8(L"x\u00e9"), wide));
    EXPECT_EQ(wide, L"x\u00e9");
    EXPECT_FALSE(UTF8ToWString(std::string("a\xC3"), wide));
    EXPECT_EQ(wide, L"a");

    Kel::String decoded(L"old");
    EXPECT_TRUE(DecodeUTF8ToString(nullptr, 0, decoded));
    EXPECT_TRUE(decoded.IsEmpty());
    // An overlong NUL ends the text made from the result.
    EXPECT_TRUE(DecodeUTF8ToString("ab\xC0\x80"
                                   "cd",
                                   6, decoded));
    EXPECT_EQ(decoded, Kel::String(L"ab"));

    ByteBuffer buffer;
    buffer.AppendText("<");
    EXPECT_TRUE(AppendUTF8(Kel::String(L"\u00e9"), buffer));
    EXPECT_EQ(BytesOf(buffer), (Bytes{'<', 0xC3, 0xA9}));
    EXPECT_TRUE(StringToUTF8(Kel::String()).IsEmpty());
}

TEST(UTF16BETest, ConvertsWithoutPairing)
{
    const uint8_t bytes[] = {0x00, 0x41, 0x30, 0x42, 0xD8, 0x34, 0xDD, 0x1E, 0x99};
    const Kel::String text = StringFromUTF16BE(bytes, sizeof bytes);
    ASSERT_EQ(text.GetLength(), 4u); // the odd last byte is ignored
    EXPECT_EQ(text[0], L'A');
    EXPECT_EQ(text[1], 0x3042);
    EXPECT_EQ(text[2], 0xD834);
    EXPECT_EQ(text[3], 0xDD1E);
    EXPECT_EQ(StringFromUTF16BE(bytes, 3).GetLength(), 1u);
    const uint8_t withNul[] = {0x00, 0x41, 0x00, 0x00, 0x00, 0x42};
    EXPECT_EQ(StringFromUTF16BE(withNul, sizeof withNul), Kel::String(L"A"));

    unsigned int count = 0;
    unsigned char* out = StringToUTF16BE(Kel::String(L"A\u3042\U0001F600"), count);
    ASSERT_EQ(count, 6u);
    EXPECT_EQ(Bytes(out, out + count), (Bytes{0x00, 0x41, 0x30, 0x42, 0xF6, 0x00}));
    delete[] out;

    uint8_t swapped[5] = {0, 0, 0, 0, 0xEE};
    const uint8_t source[5] = {1, 2, 3, 4, 5};
    SwapBytePairs(source, swapped, 5);
    EXPECT_EQ(Bytes(swapped, swapped + 5), (Bytes{2, 1, 4, 3, 0xEE}));
}

TEST(UTF16BETest, RandomTextStaysInRangeAndRepeatsPerSeed)
{
    wchar_t a[200];
    wchar_t b[200];
    MakeRandomUnicodeText(7, 0x20, a, 200);
    MakeRandomUnicodeText(7, 0x20, b, 200);
    for (size_t i = 0; i < 200; ++i)
    {
        EXPECT_EQ(a[i], b[i]);
        EXPECT_GE(a[i], 0x20);
        EXPECT_LE(a[i], 0xFFFF);
        EXPECT_FALSE(a[i] >= 0xD800 && a[i] <= 0xDFFF);
    }
}

TEST(StdStringTest, NumbersAndNullSafeParsing)
{
    EXPECT_EQ(StringFromInt(-42), "-42");
    EXPECT_EQ(StringFromUInt(4000000000u), "4000000000");
    EXPECT_EQ(StringFromInt64(-9000000000LL), "-9000000000");
    EXPECT_EQ(StringFromUInt64(18446744073709551615ULL), "18446744073709551615");
    EXPECT_EQ(WStringFromInt(-7), L"-7");
    EXPECT_EQ(WStringFromUInt64(12345678901ULL), L"12345678901");
    EXPECT_EQ(IntFromString(nullptr), 0);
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
        std::vector<std::string> parts{"stale"};
        Tokenize(c.text, ",;", parts, c.dropEmpty);
        EXPECT_EQ(parts, c.parts) << c.text;
    }
    std::vector<std::wstring> wide;
    Tokenize(std::wstring(L"x y"), std::wstring(L" "), wide);
    EXPECT_EQ(wide, (std::vector<std::wstring>{L"x", L"y"}));

    EXPECT_EQ(FindFirstOf(std::string("abc,d"), ",", 0), 3u);
    EXPECT_EQ(FindFirstOf(std::string("abc"), ",", 1), 3u);
    EXPECT_EQ(FindFirstOf(std::wstring(L",b"), L",", 0), 0u);

    const std::vector<std::string> one{"only"};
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
    EXPECT_EQ(StringFromWString(L"a\u00e9\u20ac\u3042", 0), "a\xE9\x80?");
    EXPECT_EQ(StringFromWString(L"\u00e9", -1), "\xC3\xA9");
    EXPECT_EQ(WStringFromString("a\xE9\x80", 0), L"a\u00e9\u20ac");
    EXPECT_EQ(WStringFromString("\x82\xA0", 2), L"\u3042");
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
    std::FILE* check = std::fopen((dir + "/caf\xC3\xA9.txt").c_str(), "r");
    EXPECT_NE(check, nullptr);
    if (check != nullptr)
        std::fclose(check);
    EXPECT_EQ(RemovePath(path.c_str()), 0);
    EXPECT_NE(StatPath(path.c_str(), &info), 0);

    // 255 bytes would be cut to 254: refused instead of naming a shorter path.
    const std::wstring longPath = std::wstring(dir.begin(), dir.end()) + L"/" + std::wstring(300, L'a');
    errno = 0;
    EXPECT_EQ(OpenPath(longPath.c_str(), L"w"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    errno = 0;
    EXPECT_EQ(RemovePath(longPath.c_str()), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    const std::wstring lone = std::wstring(dir.begin(), dir.end()) + L"/x" + wchar_t(0xD800);
    errno = 0;
    EXPECT_EQ(OpenPath(lone.c_str(), L"w"), nullptr);
    EXPECT_EQ(errno, EILSEQ);
    EXPECT_EQ(RemovePath(nullptr), -1);
    errno = 0;
    EXPECT_EQ(OpenPath(path.c_str(), L"wwwwwwwwwwww"), nullptr);
    EXPECT_EQ(errno, EINVAL);
}
