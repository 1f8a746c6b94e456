// The platform string service: an immutable-by-convention, reference-counted
// string of UTF-16 units, with conversion to and from bytes in an encoding, literal
// and case-insensitive ordering, case mapping and normalisation. Built on QtCore;
// its interface uses std types only.
#pragma once

#include "Platform/PlatformEncoding.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform {

struct PlatformStringData;
// A handle to a platform string. Every Create* and Copy* hands over one reference,
// which the caller gives back with ReleaseString.
using StringRef = PlatformStringData*;

StringRef CreateString(const char16_t* units, size_t count);
// From 32-bit characters: values up to U+FFFF become one unit (surrogate values
// included, as written), U+10000..U+10FFFF a surrogate pair, anything else U+FFFD.
StringRef CreateStringFromUTF32(const char32_t* chars, size_t count);
// The bytes decoded in the encoding; null when the encoding is not supported or
// the bytes are not valid in it (the platform refuses them).
StringRef CreateStringFromBytes(const uint8_t* bytes, size_t count, Encoding encoding);
// A new, separately owned copy (the mutable copy of the service).
StringRef CopyString(StringRef string);

StringRef RetainString(StringRef string);
void ReleaseString(StringRef string); // null allowed

size_t GetLength(StringRef string);
char16_t GetCharacterAt(StringRef string, size_t index);
// Copies count units from start; the range must lie inside the string.
void GetCharacters(StringRef string, size_t start, size_t count, char16_t* out);
std::u16string GetUnits(StringRef string);
void AppendCharacters(StringRef string, const char16_t* units, size_t count);

// Converts the units [start, start + count) into the encoding, lossByte for every
// character the encoding cannot hold (in UTF-8 a lone surrogate becomes U+FFFD). The
// Japanese encodings keep U+0000..U+007F as the ASCII bytes, both ways. buffer null: measures only, *usedBytes = the
// bytes needed. Otherwise writes whole characters only, at most maxBytes, and
// *usedBytes = the bytes written. Returns the number of units converted; 0 for an
// unsupported encoding.
size_t GetBytes(StringRef string, size_t start, size_t count, Encoding encoding, uint8_t lossByte, uint8_t* buffer,
                size_t maxBytes, size_t* usedBytes);

// -1, 0 or 1. Literal: UTF-16 unit by unit, a proper prefix first. With ignoreCase
// the units are compared case-folded.
int CompareStrings(StringRef left, StringRef right, bool ignoreCase);

// In place: full case mapping without a locale (the length may change).
void UppercaseString(StringRef string);
void LowercaseString(StringRef string);
// In place: Unicode normalisation form C.
void NormalizeStringC(StringRef string);

} // namespace Platform
