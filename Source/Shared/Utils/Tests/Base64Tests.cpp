#include "Utils/Base64.h"

#include <gtest/gtest.h>
#include <string>

using namespace StringUtils;

namespace {

std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}
std::wstring W(const Kel::String& s)
{
    return std::wstring(s.c_str(), s.GetLength());
}

} // namespace

TEST(Base64, EncodesAndDecodesTheRfcTable)
{
    struct
    {
        const char* plain;
        const wchar_t* encoded;
    } cases[] = {
        {"", L""},
        {"f", L"Zg=="},
        {"fo", L"Zm8="},
        {"foo", L"Zm9v"},
        {"foob", L"Zm9vYg=="},
        {"fooba", L"Zm9vYmE="},
        {"foobar", L"Zm9vYmFy"},
        {"abc", L"YWJj"},
        {"a", L"YQ=="},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(W(Base64Encode(Bytes(c.plain))), c.encoded) << c.plain;
        std::vector<uint8_t> out{9, 9};
        EXPECT_TRUE(Base64Decode(Kel::String(c.encoded), out));
        EXPECT_EQ(out, Bytes(c.plain)) << c.plain;
    }
}

TEST(Base64, AllByteValuesRoundTrip)
{
    std::vector<uint8_t> all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<uint8_t>(i));
    Kel::String text = Base64Encode(all);
    EXPECT_EQ(W(text).find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::wstring::npos);
    std::vector<uint8_t> back;
    Base64Decode(text, back);
    EXPECT_EQ(back, all);
}

TEST(Base64, DecoderQuirks)
{
    std::vector<uint8_t> out;
    // Characters after the last complete group are ignored.
    Base64Decode(Kel::String(L"YWJjYQ"), out);
    EXPECT_EQ(out, Bytes("abc"));
    // Pads never take away more than the last group gave.
    Base64Decode(Kel::String(L"===="), out);
    EXPECT_TRUE(out.empty());
    Base64Decode(Kel::String(L"=="), out);
    EXPECT_TRUE(out.empty());
    // Only the last group's pads count: a group of them before it is three zero bytes.
    Base64Decode(Kel::String(L"========"), out);
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0}));
    // A character outside the alphabet is a zero digit and keeps its place.
    Base64Decode(Kel::String(L"Y!Jj"), out);
    EXPECT_EQ(out, (std::vector<uint8_t>{0x60, 0x02, 0x63}));
}

TEST(Base64, OnlyPadsEndingTheLastGroupShortenTheResult)
{
    struct Case
    {
        const wchar_t* text;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {L"QUJD=", Bytes("ABC")},    // the '=' after the last group is not read at all
        {L"QUJD====", Bytes("ABC")}, // a whole group of pads stands for nothing
        {L"QQ==", Bytes("A")},
        {L"QUI=", Bytes("AB")},
        {L"QQ==QUJD", {0x41, 0x00, 0x00, 0x41, 0x42, 0x43}}, // pads inside are zero digits
        {L"QU=D", {0x41, 0x40, 0x03}},
        // Outside ASCII nothing is in the alphabet or a pad: U+0142 is not 'B', U+FF44
        // not 'D', U+013D not '='.
        {L"\u0142\u0142\u0142\u0142", {0x00, 0x00, 0x00}},
        {L"QUJ\uff44", {0x41, 0x42, 0x40}},
        {L"QUI\u013d", {0x41, 0x42, 0x00}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        std::vector<uint8_t> out{0xEE};
        EXPECT_TRUE(Base64Decode(Kel::String(c.text), out));
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(HexDump, TwoRowsPerLine)
{
    EXPECT_EQ(W(HexDump({})), L"");
    EXPECT_EQ(W(HexDump({0x41, 0x00})), L"00000000 41  00\n         A   \\0 \n");
    EXPECT_EQ(W(HexDump({0x0A, 0x08, 0x20, 0x7F, 0xE9})),
              L"00000000 0a  08  20  7f  e9\n         \\n  \\b      177 351\n");
}

TEST(HexDump, SeventeenBytesMakeTwoLines)
{
    std::vector<uint8_t> bytes(17, 'x');
    std::wstring dump = W(HexDump(bytes));
    size_t second = dump.find(L"00000010 78\n");
    ASSERT_NE(second, std::wstring::npos);
    EXPECT_EQ(dump.substr(second), L"00000010 78\n         x\n");
    // Each character stands under the first digit of its hex pair.
    size_t rowEnd = dump.find(L'\n');
    std::wstring hexRow = dump.substr(0, rowEnd);
    std::wstring charRow = dump.substr(rowEnd + 1, dump.find(L'\n', rowEnd + 1) - rowEnd - 1);
    EXPECT_EQ(hexRow.size(), charRow.size() + 1);
}
