/*
 * Finds a face's full name in the raw bytes of its name table and decodes it to text. ReadFullName
 * asks FindRecord for up to three records in order of preference, and the platform asked for
 * decides the decoding: Mac Roman for Macintosh, big-endian UTF-16 for Windows. The byte reader
 * does no range check of its own, so FindRecord tests the lengths before it reads.
 */
#include "Gui/Drawing/FontNameTable.h"

#include "Gui/Drawing/QtStringBridge.h"

namespace {

const int64_t kHeaderSize = 6;
const int64_t kRecordSize = 12;
const int64_t kCountOffset = 2;
const int64_t kStorageOffset = 4;
const int kMacRomanCodePage = 1;

// The caller must make sure that offset and offset + 1 lie inside the table. Reading through
// unsigned char keeps bytes above 0x7F from turning negative: 0x04 0x09 gives 0x0409.
uint16_t ReadBigEndian16(const QByteArray& table, int64_t offset)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(table.constData()) + offset;
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

Kel::String MacRomanText(const QByteArray& bytes)
{
    Kel::String text;
    text.AssignBytes(bytes.constData(), static_cast<size_t>(bytes.size()), kMacRomanCodePage);
    return text;
}

// Big-endian UTF-16, as Windows records store text; an odd last byte is dropped.
QString DecodeUtf16BigEndian(const QByteArray& bytes)
{
    QString text;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(ReadBigEndian16(bytes, i)));
    return text;
}

} // namespace

bool FontNameTable::FindRecord(const QByteArray& table, uint16_t platform, uint16_t encoding, uint16_t language,
                               uint16_t nameId, QByteArray& bytes)
{
    const int64_t length = table.size();
    if (length < kHeaderSize)
        return false;
    const int64_t count = ReadBigEndian16(table, kCountOffset);
    // Covers all the records at once, so the loop can read them unchecked: a count of 2 needs 6 +
    // 24 = 30 bytes.
    if (length < kHeaderSize + kRecordSize * count)
        return false;
    const int64_t storage = ReadBigEndian16(table, kStorageOffset);
    for (int64_t i = 0; i < count; ++i)
    {
        const int64_t record = kHeaderSize + kRecordSize * i;
        if (ReadBigEndian16(table, record) != platform || ReadBigEndian16(table, record + 2) != encoding ||
            ReadBigEndian16(table, record + 4) != language || ReadBigEndian16(table, record + 6) != nameId)
            continue;
        const int64_t size = ReadBigEndian16(table, record + 8);
        const int64_t start = storage + ReadBigEndian16(table, record + 10);
        // A string reaching past the end only rules out this record; a later one with the same
        // numbers can still match.
        if (start + size > length)
            continue;
        bytes = table.mid(static_cast<int>(start), static_cast<int>(size));
        return true;
    }
    return false;
}

Kel::String FontNameTable::ReadFullName(const QByteArray& table)
{
    QByteArray bytes;
    Kel::String name;
    if (FindRecord(table, kPlatformMacintosh, kMacRomanEncoding, kMacEnglishLanguage, kMacFullNameId, bytes))
        name = MacRomanText(bytes);
    // Tests the text, not the search result, so a record that is present but empty also falls
    // through to the next choice.
    if (name.IsEmpty() &&
        FindRecord(table, kPlatformWindows, kWindowsUnicodeBmpEncoding, kWindowsUsEnglishLanguage, kFullNameId, bytes))
        name = FromQString(DecodeUtf16BigEndian(bytes));
    if (name.IsEmpty() &&
        FindRecord(table, kPlatformMacintosh, kMacRomanEncoding, kMacEnglishLanguage, kFullNameId, bytes))
        name = MacRomanText(bytes);
    return name;
}
