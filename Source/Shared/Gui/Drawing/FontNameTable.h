// The "name" table of a TrueType or OpenType face, as QRawFont::fontTable gives it:
// a big-endian header (format, record count at byte 2, string storage offset at byte 4),
// then 12-byte records (platform, encoding, language, name id, length, offset) from
// byte 6. The table comes from font files, so every count and offset is checked against
// its length (in 64 bits) before anything is read.
#pragma once

#include "Utils/KelString.h"

#include <QByteArray>
#include <cstdint>

namespace FontNameTable {

const uint16_t kPlatformMacintosh = 1;
const uint16_t kPlatformWindows = 3;
const uint16_t kMacRomanEncoding = 0;
const uint16_t kMacEnglishLanguage = 0;
const uint16_t kWindowsUnicodeBmpEncoding = 1;
const uint16_t kWindowsUsEnglishLanguage = 0x0409;
const uint16_t kFullNameId = 4;
// The Macintosh full name, which some faces keep apart from the full name.
const uint16_t kMacFullNameId = 18;

// The bytes of the first record with these numbers whose string lies wholly inside
// the table. False when there is none, or the table is shorter than its header or its
// record count says.
bool FindRecord(const QByteArray& table, uint16_t platform, uint16_t encoding, uint16_t language, uint16_t nameId,
                QByteArray& bytes);

// The face's Macintosh full name (Mac Roman), else its full name: the US English Windows
// record, else the Macintosh one. Empty when the table has none of them, or only empty ones.
Kel::String ReadFullName(const QByteArray& table);

} // namespace FontNameTable
