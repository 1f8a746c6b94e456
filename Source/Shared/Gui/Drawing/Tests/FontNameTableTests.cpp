/*
 * Feeds handmade "name" tables, the part of a font file that holds its names, to the reader and
 * checks which text comes out. The small helpers describe single records, and MakeTable turns them
 * into bytes. One test covers the order of preference and the decoding, the other damaged tables
 * whose counts, lengths or offsets point outside the data.
 */
#include "Gui/Drawing/FontNameTable.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One entry of the table. Its length and offset can be overridden to describe text that is not
// there.
struct NameRecord
{
    uint16_t m_Platform;
    uint16_t m_Encoding;
    uint16_t m_Language;
    uint16_t m_NameId;
    QByteArray m_Text;
    // Where the record says its text lies; -1 places it where it is written.
    int m_Offset = -1;
    // With -1 the real size of the text is written.
    int m_Length = -1;
};

// Only the low 16 bits are written, high byte first, as font files store their numbers.
void AppendBigEndian16(QByteArray& out, int value)
{
    out.append(static_cast<char>((value >> 8) & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}

// An independent writer of "name" tables: header, records, then the strings in order.
// countOverride claims another record count than the records written.
QByteArray MakeTable(const std::vector<NameRecord>& records, int countOverride = -1)
{
    const int count = static_cast<int>(records.size());
    // The header takes 6 bytes and a record 12, so the text of a single record starts at 18. The
    // real count is used even with an override, which keeps the offset right while the count is
    // wrong.
    const int storage = 6 + 12 * count;
    QByteArray table;
    AppendBigEndian16(table, 0);
    AppendBigEndian16(table, countOverride >= 0 ? countOverride : count);
    AppendBigEndian16(table, storage);
    QByteArray strings;
    for (const NameRecord& record : records)
    {
        AppendBigEndian16(table, record.m_Platform);
        AppendBigEndian16(table, record.m_Encoding);
        AppendBigEndian16(table, record.m_Language);
        AppendBigEndian16(table, record.m_NameId);
        AppendBigEndian16(table, record.m_Length >= 0 ? record.m_Length : record.m_Text.size());
        // Has to be taken before the text is appended, while the size is still this text's
        // starting offset.
        AppendBigEndian16(table, record.m_Offset >= 0 ? record.m_Offset : strings.size());
        strings.append(record.m_Text);
    }
    return table + strings;
}

QByteArray Utf16BigEndian(const char16_t* text)
{
    QByteArray bytes;
    // The closing zero is not written, since the record gives the length.
    for (; *text != 0; ++text)
        AppendBigEndian16(bytes, *text);
    return bytes;
}

// Platform 1, encoding 0 and language 0 mean Macintosh, Roman and English; 18 is the full name
// meant for that platform, and 4 below is the general full name.
NameRecord MacFull(const QByteArray& text)
{
    return {1, 0, 0, 18, text};
}
NameRecord MacName(const QByteArray& text)
{
    return {1, 0, 0, 4, text};
}
// Platform 3, encoding 1 and language 0x409 mean Windows, Unicode and US English, with text in
// big-endian UTF-16.
NameRecord WindowsName(const QByteArray& text)
{
    return {3, 1, 0x409, 4, text};
}

} // namespace

TEST(FontNameTable, FullNamePrefersTheMacintoshFullNameThenTheFullName)
{
    struct Case
    {
        const char* name;
        QByteArray table;
        // The order is Macintosh 18, Windows 4, Macintosh 4, whatever the order of the records.
        // The byte 0x8E is an accented e in Mac Roman, so the first case also proves the decoding.
        std::u16string expected;
    } cases[] = {
        {"Macintosh full name, Mac Roman",
         MakeTable({WindowsName(Utf16BigEndian(u"Windows")), MacFull("Caf\x8E Bold")}), u"Café Bold"},
        {"the first fitting record wins", MakeTable({MacFull("First"), MacFull("Second")}), u"First"},
        {"the Windows full name", MakeTable({MacName("Mac"), WindowsName(Utf16BigEndian(u"Sérif Bold"))}),
         u"Sérif Bold"},
        {"then the Macintosh full name", MakeTable({MacName("Mac Name")}), u"Mac Name"},
        {"an empty Macintosh full name is none", MakeTable({MacFull(""), MacName("Mac Name")}), u"Mac Name"},
        {"other languages and encodings do not count",
         MakeTable({{1, 0, 1, 18, "French"}, {1, 1, 0, 18, "Japanese"}, {3, 1, 0x40C, 4, Utf16BigEndian(u"F")}}), u""},
        {"an odd last byte of UTF-16 is dropped", MakeTable({WindowsName(Utf16BigEndian(u"Ab") + "x")}), u"Ab"},
        {"no records", MakeTable({}), u""},
        {"empty table", QByteArray(), u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToQString(FontNameTable::ReadFullName(c.table)).toStdU16String(), c.expected);
    }
}

TEST(FontNameTable, MalformedTablesAreIgnored)
{
    NameRecord outside = MacFull("Outside");
    outside.m_Length = 0xFFFF;
    NameRecord farOffset = MacFull("Far");
    farOffset.m_Offset = 0xFFFF;
    const QByteArray whole = MakeTable({MacFull("Name")});
    // The string storage offset itself far beyond the table.
    QByteArray farStorage = whole;
    // Bytes 4 and 5 of the header hold the storage offset. Writing to the copy detaches it, so the
    // well-formed table stays intact.
    farStorage[4] = '\xFF';
    farStorage[5] = '\xFF';
    struct Case
    {
        const char* name;
        QByteArray table;
        // A wrong count spoils the whole table: two claimed records need 6 + 24 = 30 bytes, the
        // table has 22, and even the good first record is refused. A bad string costs only its own
        // record.
        bool found;
        QByteArray text;
    } cases[] = {
        {"well formed", whole, true, "Name"},
        {"shorter than the header", whole.left(5), false, ""},
        {"header only, count says one record", whole.left(6), false, ""},
        {"count beyond the records written", MakeTable({MacFull("Name")}, 2), false, ""},
        {"count of 65535", MakeTable({MacFull("Name")}, 0xFFFF), false, ""},
        {"string runs past the end", MakeTable({outside}), false, ""},
        {"string starts past the end", MakeTable({farOffset}), false, ""},
        {"storage past the end", farStorage, false, ""},
        {"a record outside is skipped for a later one", MakeTable({outside, MacFull("Later")}), true, "Later"},
        {"string ends exactly at the end", whole, true, "Name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // On failure the output must keep what the caller had in it.
        QByteArray text = "untouched";
        EXPECT_EQ(FontNameTable::FindRecord(c.table, 1, 0, 0, 18, text), c.found);
        EXPECT_EQ(text, c.found ? c.text : QByteArray("untouched"));
    }
}
