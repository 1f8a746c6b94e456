/*
 * Pins down the conversions between the framework's strings, which hold one code point per
 * element, and Qt's UTF-16. Small helpers build and unpack both kinds from bare numbers, so
 * malformed text can be fed in and compared exactly. Tables then cover each direction, single
 * characters, comparison, lists and resource paths. Both string directions stop at the first NUL
 * and put U+FFFD in place of what is not a valid code point.
 */
#include "Gui/Drawing/QtStringBridge.h"

#include "Utils/KelStringList.h"
#include "Utils/ResId.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Builds the framework text from code points, without the constructor's cut at a NUL
// hiding what the bridge does with one.
Kel::String Wide(const std::vector<uint32_t>& codes)
{
    // Values above 0xFFFF stay single elements only where wchar_t has 32 bits, which the
    // supplementary cases depend on.
    std::wstring text;
    for (uint32_t c : codes)
        text.push_back(static_cast<wchar_t>(c));
    return Kel::String(text);
}

std::vector<uint32_t> Codes(const Kel::String& text)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.GetLength(); ++i)
        out.push_back(static_cast<uint32_t>(text[i]));
    return out;
}

QString Utf16(const std::vector<char16_t>& units)
{
    // Appends each unit unchecked, so lone surrogates and NULs reach the bridge as given.
    QString out;
    for (char16_t u : units)
        out.append(QChar(u));
    return out;
}

std::vector<char16_t> UnitsOf(const QString& text)
{
    std::vector<char16_t> out;
    for (QChar c : text)
        out.push_back(c.unicode());
    return out;
}

} // namespace

TEST(StringBridge, ToQStringWritesValidUtf16UpToTheFirstNul)
{
    // For 0x1F600, subtracting 0x10000 leaves 0xF600; its upper ten bits, 0x3D, give 0xD83D and
    // its lower ten, 0x200, give 0xDE00. 0xFFFF still fits one unit, and 0x110000 is the first
    // value past the end of Unicode.
    struct Case
    {
        const char* name;
        std::vector<uint32_t> codes;
        std::vector<char16_t> units;
    } cases[] = {
        {"plain", {'A', 0xE9}, {'A', 0xE9}},
        {"last of the basic plane", {0xFFFF}, {0xFFFF}},
        {"supplementary becomes a pair", {0x1F600, 'x'}, {0xD83D, 0xDE00, 'x'}},
        {"last code point", {0x10FFFF}, {0xDBFF, 0xDFFF}},
        {"lone high surrogate", {0xD800, 'A'}, {0xFFFD, 'A'}},
        {"lone low surrogate", {0xDFFF}, {0xFFFD}},
        {"beyond Unicode", {0x110000}, {0xFFFD}},
        {"negative", {0xFFFFFFFF}, {0xFFFD}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnitsOf(ToQString(Wide(c.codes))), c.units);
    }
    EXPECT_EQ(UnitsOf(ToQString(Kel::String(std::wstring(L"A\0B", 3)))), std::vector<char16_t>{'A'});
    EXPECT_TRUE(ToQString(Kel::String()).isEmpty());
}

TEST(StringBridge, FromQStringJoinsPairsAndReplacesLoneSurrogates)
{
    // A high surrogate joins only with a low one directly after it. Before a letter it becomes
    // U+FFFD and the letter is kept, not swallowed; a reversed pair gives two replacements, one
    // for each unit.
    struct Case
    {
        const char* name;
        std::vector<char16_t> units;
        std::vector<uint32_t> codes;
    } cases[] = {
        {"plain", {'A', 0xE9}, {'A', 0xE9}},
        {"pair", {0xD83D, 0xDE00}, {0x1F600}},
        {"stops at NUL", {'A', 0, 'B'}, {'A'}},
        {"NUL first", {0, 'B'}, {}},
        {"high surrogate at the end", {'A', 0xD800}, {'A', 0xFFFD}},
        {"high surrogate before a letter", {0xD800, 'A'}, {0xFFFD, 'A'}},
        {"lone low surrogate", {0xDC00}, {0xFFFD}},
        {"pair in the wrong order", {0xDC00, 0xD800}, {0xFFFD, 0xFFFD}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Codes(FromQString(Utf16(c.units))), c.codes);
    }
    // The values sit at the edges: 0x10000 is the first to need a pair, 0x10FFFF the last, and
    // U+FFFD itself must survive. NUL and surrogates are left out because they do not come back
    // unchanged.
    for (uint32_t code : {0x41u, 0xFFFDu, 0x10000u, 0x1F600u, 0x10FFFFu})
        EXPECT_EQ(Codes(FromQString(ToQString(Wide({code})))), std::vector<uint32_t>{code}) << std::hex << code;
}

TEST(StringBridge, SingleCharactersAndComparison)
{
    EXPECT_EQ(ToQChar(L'A'), QChar('A'));
    // One QChar cannot hold a pair, so the value is cut to 0xF600 rather than replaced by U+FFFD.
    EXPECT_EQ(ToQChar(static_cast<wchar_t>(0x1F600)).unicode(), 0xF600) << "only the low 16 bits";
    // A single NUL passes through as 0, unlike in a string, where it ends the text.
    EXPECT_EQ(FromQChar(QChar(0)), 0);
    EXPECT_EQ(FromQChar(QChar(0xE9)), 0xE9);
    EXPECT_EQ(FromQChar(QChar(0xD800)), 0xFFFD);

    // Comparison follows the conversion rules, not the raw units: one element equals a two-unit
    // pair, while 0xD800 on both sides is unequal.
    struct Case
    {
        const char* name;
        Kel::String wide;
        QString qt;
        bool equal;
    } cases[] = {
        {"same", Kel::String(L"Abc"), QStringLiteral("Abc"), true},
        {"both empty", Kel::String(), QString(), true},
        {"Qt text read up to its NUL", Kel::String(L"A"), Utf16({'A', 0, 'B'}), true},
        {"pair against its code point", Wide({0x1F600}), Utf16({0xD83D, 0xDE00}), true},
        {"case differs", Kel::String(L"abc"), QStringLiteral("Abc"), false},
        {"prefix", Kel::String(L"Ab"), QStringLiteral("A"), false},
        {"lone surrogate is no code point", Wide({0xD800}), Utf16({0xD800}), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsEqualToQString(c.wide, c.qt), c.equal);
    }
}

TEST(StringBridge, ListsAreReplacedElementByElement)
{
    Kel::StringList wide;
    wide.Append(Kel::String(L"one"));
    wide.Append(Wide({0x1F600}));
    wide.Append(Kel::String());
    // The old entry shows that the target is replaced, not appended to; the same holds for the way
    // back.
    QStringList qt{QStringLiteral("old")};
    ToQStringList(wide, qt);
    EXPECT_EQ(qt, (QStringList{QStringLiteral("one"), Utf16({0xD83D, 0xDE00}), QString()}));

    Kel::StringList back;
    back.Append(Kel::String(L"old"));
    FromQStringList(qt, back);
    // Stops here on a wrong count, since the loop reads three elements from the list.
    ASSERT_EQ(back.GetCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(back.GetAt(i) == wide.GetAt(i)) << i;

    // An empty source must also clear the three entries left from above.
    ToQStringList(Kel::StringList(), qt);
    EXPECT_TRUE(qt.isEmpty());
}

TEST(StringBridge, ResourcePathsUseTheNameElseTheDecimalId)
{
    // Zero and negative numbers are ordinary ids, written in decimal with their sign. The flag
    // only puts the bitmaps folder in front, for names and numbers alike.
    struct Case
    {
        ResId id;
        bool inBitmaps;
        const char* path;
    } cases[] = {
        {ResId(Kel::String(L"Greeting")), false, ":/Greeting"},
        {ResId(105), true, ":/bitmaps/105"},
        {ResId(0), false, ":/0"},
        {ResId(-3), false, ":/-3"},
        {ResId(Kel::String(L"Logo")), true, ":/bitmaps/Logo"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetQtResourcePath(c.id, c.inBitmaps), QString::fromUtf8(c.path));
    }
}
