// Bytes as text: a two-row hex dump for diagnostics, and standard base64 (RFC 4648).
#pragma once

#include "Utils/KelString.h"

#include <cstdint>
#include <vector>

namespace StringUtils {

Kel::String HexDump(const std::vector<uint8_t>& bytes);
Kel::String Base64Encode(const std::vector<uint8_t>& bytes);
// Expects unbroken base64: any character outside the alphabet (which is ASCII) reads
// as a zero digit. Characters after the last complete group of four are ignored; the
// '=' characters that end that group take one byte each off the result. Always true.
bool Base64Decode(const Kel::String& text, std::vector<uint8_t>& out);

} // namespace StringUtils
