/*
 * Checks the reference-counted UTF-16 strings, their conversion to and from byte encodings, the
 * UTF-8 encoder, the character sets and raw output to standard error. Most tests walk a table of
 * cases: text goes in through FromUnits or CreateStringFromBytes, and the result is read back with
 * GetUnits or Encode. References belong to the test that created them and are given back by Held
 * or by an explicit ReleaseString. The last test redirects descriptor 2 of the whole process and
 * has to put it back before it checks anything.
 */
#include "Platform/PlatformCharacterSets.h"
#include "Platform/PlatformString.h"
#include "Platform/PlatformUnicode.h"
#include "Platform/StandardError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Platform;

namespace {

using Bytes = std::vector<uint8_t>;

// A reference that is given back when the test ends.
struct Held
{
    explicit Held(StringRef r) : ref(r) {}
    ~Held() { ReleaseString(ref); }
    // A copy would release the same reference a second time in its destructor.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    StringRef ref;
};

// The length is passed along, so a zero unit inside the text does not end it; the ASCII test
// relies on this, as its text starts with U+0000. The caller owns the result and must release it.
StringRef FromUnits(const std::u16string& s)
{
    return CreateString(s.data(), s.size());
}

// Calls GetBytes twice, first without a buffer to learn the size, then into a buffer of exactly
// that size. Both passes must report the same number of bytes. Characters the encoding lacks come
// out as '?'.
Bytes Encode(const std::u16string& text, Encoding encoding)
{
    Held s(FromUnits(text));
    size_t needed = 0;
    GetBytes(s.ref, 0, text.size(), encoding, '?', nullptr, 0, &needed);
    Bytes out(needed);
    size_t used = 0;
    GetBytes(s.ref, 0, text.size(), encoding, '?', out.data(), out.size(), &used);
    EXPECT_EQ(used, needed);
    return out;
}

} // namespace

TEST(PlatformStringTest, EncodesEachSupportedEncodingWithQuestionMarks)
{
    struct Case
    {
        std::u16string text;
        Encoding encoding;
        Bytes bytes;
    };
    // The replacement depends on the encoding: a lone surrogate in UTF-8 becomes EF BF BD, which
    // is U+FFFD, while a character missing from a legacy encoding becomes the '?' that Encode
    // passes. The euro sign shows the difference between tables: byte 0x80 in Windows Latin 1, but
    // '?' in DOS Japanese.
    const std::vector<Case> cases = {
        {u"A\u00e9\u20ac", kEncodingUTF8, {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
        {u"\U0001D11E", kEncodingUTF8, {0xF0, 0x9D, 0x84, 0x9E}},
        {std::u16string(1, char16_t(0xD834)) + u"x", kEncodingUTF8, {0xEF, 0xBF, 0xBD, 'x'}}, // never CESU-8
        {u"a\u20ac\u3042", kEncodingWindowsLatin1, {0x61, 0x80, '?'}},
        {u"\U0001D11E", kEncodingWindowsLatin1, {'?'}}, // a pair is one character
        {u"\u00e9\u00df", kEncodingMacRoman, {0x8E, 0xA7}},
        {u"a\u3042\u20ac", kEncodingDOSJapanese, {0x61, 0x82, 0xA0, '?'}},
        {u"\u3042", kEncodingMacJapanese, {0x82, 0xA0}},
        // The Japanese encodings keep ASCII as it is (the codec alone swaps these three).
        {u"\x1A\x1C\x7F\\~", kEncodingDOSJapanese, {0x1A, 0x1C, 0x7F, 0x5C, 0x7E}},
        {u"\x1A\x1C\x7F", kEncodingMacJapanese, {0x1A, 0x1C, 0x7F}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encode(c.text, c.encoding), c.bytes) << "encoding " << c.encoding;
}

TEST(PlatformStringTest, JapaneseEncodingsKeepEveryASCIIByteBothWays)
{
    Bytes ascii;
    std::u16string units;
    // All 128 values are tried, control characters and zero included, because a Japanese codec may
    // map single ASCII bytes differently.
    for (int b = 0; b < 0x80; ++b)
    {
        ascii.push_back(static_cast<uint8_t>(b));
        units.push_back(static_cast<char16_t>(b));
    }
    for (Encoding encoding : {kEncodingDOSJapanese, kEncodingMacJapanese})
    {
        SCOPED_TRACE(encoding);
        EXPECT_EQ(Encode(units, encoding), ascii);
        Held decoded(CreateStringFromBytes(ascii.data(), ascii.size(), encoding));
        // Stops here on failure, so that GetUnits is not called with a null reference.
        ASSERT_NE(decoded.ref, nullptr);
        EXPECT_EQ(GetUnits(decoded.ref), units);
    }
}

TEST(PlatformStringTest, LimitedBufferTakesWholeCharactersOnly)
{
    Held s(FromUnits(u"a\u00e9b"));
    uint8_t buffer[8] = {};
    size_t used = 0;
    // The text needs 1, 2 and 1 bytes. With room for 2, the second character would have only one
    // byte left, so conversion stops after 'a'. The return value counts UTF-16 units taken, while
    // used counts bytes written; with room for 3 they are 2 and 3.
    EXPECT_EQ(GetBytes(s.ref, 0, 3, kEncodingUTF8, '?', buffer, 2, &used), 1u);
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(buffer[0], 'a');
    EXPECT_EQ(GetBytes(s.ref, 0, 3, kEncodingUTF8, '?', buffer, 3, &used), 2u);
    EXPECT_EQ(used, 3u);
}

TEST(PlatformStringTest, DecodesValidBytesAndRefusesInvalidOnes)
{
    struct Case
    {
        Bytes bytes;
        Encoding encoding;
        bool valid;
        std::u16string text;
    };
    // One bad sequence refuses the whole input, even when valid bytes come before it. Empty input
    // is valid and gives an empty string, not null. In the DOS Japanese row 0x83 0x41 is one
    // character, U+30A2: the 0x41 is a trail byte there and must not be read as 'A'. The UTF-32
    // row 00 D8 00 00 is the value 0xD800, a surrogate, and is refused.
    const std::vector<Case> cases = {
        {{0x41, 0xC3, 0xA9}, kEncodingUTF8, true, u"A\u00e9"},
        {{0xF0, 0x9D, 0x84, 0x9E}, kEncodingUTF8, true, u"\U0001D11E"},
        {{}, kEncodingUTF8, true, u""},
        {{0xC3, 0x41}, kEncodingUTF8, false, u""},
        {{0xC3}, kEncodingUTF8, false, u""},
        {{0xC0, 0x80}, kEncodingUTF8, false, u""},             // overlong
        {{0xED, 0xA0, 0x80}, kEncodingUTF8, false, u""},       // surrogate
        {{0xF4, 0x90, 0x80, 0x80}, kEncodingUTF8, false, u""}, // above U+10FFFF
        {{0x80, 0xE9}, kEncodingWindowsLatin1, true, u"\u20ac\u00e9"},
        {{0x8E, 0xA7}, kEncodingMacRoman, true, u"\u00e9\u00df"},
        {{0x82, 0xA0, 0x41}, kEncodingDOSJapanese, true, u"\u3042A"},
        {{0x82, 0xA0, 0x82}, kEncodingDOSJapanese, false, u""}, // cut lead byte
        {{0xA0, 0x41}, kEncodingMacJapanese, false, u""},
        {{0x1A, 0x1C, 0x7F, 0x83, 0x41, 0x1A}, kEncodingDOSJapanese, true, u"\x1A\x1C\x7F\u30A2\x1A"},
        {{0x1A, 0x1C, 0x7F, 0xB1}, kEncodingMacJapanese, true, u"\x1A\x1C\x7F\uFF71"},
        {{0x82}, kEncodingMacJapanese, false, u""}, // a lead byte cut off
        {{0x41, 0x00, 0x00, 0x00, 0x1E, 0xD1, 0x01, 0x00}, kEncodingUTF32LE, true, u"A\U0001D11E"},
        {{0x00, 0xD8, 0x00, 0x00}, kEncodingUTF32LE, false, u""},
    };
    for (const Case& c : cases)
    {
        StringRef s = CreateStringFromBytes(c.bytes.data(), c.bytes.size(), c.encoding);
        // Empty input has no first byte, so -1 is printed in its place.
        EXPECT_EQ(s != nullptr, c.valid) << "encoding " << c.encoding << " first byte "
                                         << (c.bytes.empty() ? -1 : c.bytes[0]);
        if (s != nullptr)
        {
            EXPECT_EQ(GetUnits(s), c.text);
        }
        // For the refused cases this passes null, so ReleaseString has to accept it.
        ReleaseString(s);
    }
    // The byte is plain ASCII, so it is the unknown encoding number alone that makes this return
    // null.
    EXPECT_EQ(CreateStringFromBytes(reinterpret_cast<const uint8_t*>("a"), 1, 0x7777), nullptr);
}

TEST(PlatformStringTest, UTF32GivesSurrogatePairsAndReplacesNonCharacters)
{
    const char32_t chars[] = {U'A', 0x1D11E, 0xD800, 0x110000};
    Held s(CreateStringFromUTF32(chars, 4));
    // Four values give five units. 0x1D11E less 0x10000 is 0xD11E; its upper bits, 0x34, give
    // 0xD834 and its lower ten, 0x11E, give 0xDD1E. The lone surrogate is kept as it is, unlike in
    // UTF-32 bytes, and only the value above U+10FFFF turns into U+FFFD.
    EXPECT_EQ(GetUnits(s.ref), (std::u16string{u'A', 0xD834, 0xDD1E, 0xD800, 0xFFFD}));
}

TEST(PlatformStringTest, ComparesLiterallyOrIgnoringCase)
{
    struct Case
    {
        std::u16string a, b;
        int literal, noCase;
    };
    // Results are exactly -1, 0 or 1. "B" sorts before "a" literally, as 0x42 is below 0x61, but
    // after it when case is ignored. In the last row 0xFFFF is compared with the unit 0xD834 and
    // is greater, although U+1D11E is the higher code point.
    const std::vector<Case> cases = {
        {u"abc", u"abc", 0, 0},       {u"abc", u"abd", -1, -1},
        {u"ab", u"abc", -1, -1},      {u"B", u"a", -1, 1},
        {u"abc", u"ABC", 1, 0},       {u"", u"", 0, 0},
        {u"\u00e9", u"\u00c9", 1, 0}, {std::u16string(1, char16_t(0xFFFF)), u"\U0001D11E", 1, 1}, // by UTF-16 unit
    };
    for (const Case& c : cases)
    {
        Held a(FromUnits(c.a));
        Held b(FromUnits(c.b));
        EXPECT_EQ(CompareStrings(a.ref, b.ref, false), c.literal);
        // Swapping the operands must flip the sign, so the order is consistent both ways.
        EXPECT_EQ(CompareStrings(b.ref, a.ref, false), -c.literal);
        EXPECT_EQ(CompareStrings(a.ref, b.ref, true), c.noCase);
    }
}

TEST(PlatformStringTest, CaseMappingAndNormalisation)
{
    // The mapping works in place and can lengthen the string: the sharp s becomes SS, so 8 units
    // grow to 9. Lowercasing afterwards gives "ss" and does not bring the sharp s back.
    Held s(FromUnits(u"stra\u00dfe \u00e9"));
    UppercaseString(s.ref);
    EXPECT_EQ(GetUnits(s.ref), u"STRASSE \u00c9");
    LowercaseString(s.ref);
    EXPECT_EQ(GetUnits(s.ref), u"strasse \u00e9");

    // Two units, a letter and a combining accent, are composed into one.
    Held d(FromUnits(u"e\u0301"));
    NormalizeStringC(d.ref);
    EXPECT_EQ(GetUnits(d.ref), u"\u00e9");
}

TEST(PlatformStringTest, CopiesAreIndependentAndReferencesCounted)
{
    StringRef s = FromUnits(u"ab");
    StringRef copy = CopyString(s);
    AppendCharacters(copy, u"c", 1);
    EXPECT_EQ(GetUnits(s), u"ab");
    EXPECT_EQ(GetUnits(copy), u"abc");
    // Retaining returns the same reference and adds one to its count, so s needs two releases
    // while copy needs one.
    EXPECT_EQ(RetainString(s), s);
    ReleaseString(s);
    EXPECT_EQ(GetLength(s), 2u); // still held once
    EXPECT_EQ(GetCharacterAt(copy, 2), u'c');
    ReleaseString(s);
    ReleaseString(copy);
}

TEST(PlatformUnicodeTest, EncodesCodePointsAtEachLengthBoundary)
{
    // Each pair of neighbours lies on both sides of a change in length: 0x7F takes one byte and
    // 0x80 two, 0x7FF two and 0x800 three, 0xFFFF three and 0x10000 four. The zero character is
    // built with an explicit length, since a plain literal would give an empty string.
    const struct
    {
        char32_t c;
        std::string utf8;
    } cases[] = {
        {0x0, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& one : cases)
    {
        // Starting with "x" shows that the encoder appends and leaves earlier text alone.
        std::string out = "x";
        AppendUTF8CodePoint(one.c, out);
        EXPECT_EQ("x" + one.utf8, out) << std::hex << static_cast<unsigned>(one.c);
        uint8_t bytes[kMaxUTF8Bytes];
        EXPECT_EQ(one.utf8.size(), EncodeUTF8CodePoint(one.c, bytes));
    }
}

TEST(PlatformCharacterSetsTest, PredefinedSets)
{
    struct Case
    {
        char16_t unit;
        bool white, whiteNewline, digit, letter, alnum;
    };
    // Line breaks, U+2028 and U+0085 among them, belong only to the set with newlines. Digits are
    // not limited to ASCII: U+0663 counts. A combining mark such as U+0301 is a letter here, and
    // the fraction U+00BD is alphanumeric without being a digit or a letter. Half of a surrogate
    // pair is in none of the sets.
    const std::vector<Case> cases = {
        {u' ', true, true, false, false, false},    {u'\t', true, true, false, false, false},
        {u'\n', false, true, false, false, false},  {u'\r', false, true, false, false, false},
        {0x2028, false, true, false, false, false}, {0x3000, true, true, false, false, false},
        {0x00A0, true, true, false, false, false},  {0x0085, false, true, false, false, false},
        {u'7', false, false, true, false, true},    {0x0663, false, false, true, false, true},
        {u'a', false, false, false, true, true},    {0x00E9, false, false, false, true, true},
        {0x0301, false, false, false, true, true},  {0x00BD, false, false, false, false, true},
        {u'_', false, false, false, false, false},  {0xD834, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsCharacterMember(CharacterSet::WHITESPACE, c.unit), c.white) << std::hex << c.unit;
        EXPECT_EQ(IsCharacterMember(CharacterSet::WHITESPACE_AND_NEWLINE, c.unit), c.whiteNewline)
            << std::hex << c.unit;
        EXPECT_EQ(IsCharacterMember(CharacterSet::DECIMAL_DIGIT, c.unit), c.digit) << std::hex << c.unit;
        EXPECT_EQ(IsCharacterMember(CharacterSet::LETTER, c.unit), c.letter) << std::hex << c.unit;
        EXPECT_EQ(IsCharacterMember(CharacterSet::ALPHANUMERIC, c.unit), c.alnum) << std::hex << c.unit;
    }
}

TEST(StandardErrorTest, WritesBytesUnchangedToDescriptorTwo)
{
    const std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string file = dir + "/stderr.txt";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The duplicate keeps the real standard error open while descriptor 2 points to the file;
    // without it there would be nothing to restore.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(f), STDERR_FILENO);
    WriteStandardError(std::string("caf\xC3\xA9 "));
    WriteStandardError("line\n", 5);
    // A null pointer writes nothing, even with a length of 3, so the expected text holds only the
    // first two writes.
    WriteStandardError(nullptr, 3);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(f);
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "caf\xC3\xA9 line\n");
}
