#pragma once

// Unicode normalisation of UTF-8 text (QtCore), and the UTF-8 form of one code point
// both ways.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform {

// Normalisation form C (composed).
std::string ComposeUTF8(const std::string& text);
// Normalisation form D (decomposed).
std::string DecomposeUTF8(const std::string& text);

// The most bytes one code point takes in UTF-8.
const size_t kMaxUTF8Bytes = 4;
// Writes the code point as 1 to 4 UTF-8 bytes and returns how many. The caller keeps
// it at most U+10FFFF; whether surrogates may pass is the caller's choice too.
size_t EncodeUTF8CodePoint(char32_t c, uint8_t* out);
void AppendUTF8CodePoint(char32_t c, std::string& out);

// The first sequence of bytes[0, available), available at least 1. True with its code
// point and its length (1 to 4) when it is well-formed UTF-8. False when it is not
// (an overlong form, an encoded surrogate, a value above U+10FFFF, a stray continuation
// byte, a lead byte without all its continuation bytes), with used = the length of the
// bad sequence: its longest start that a well-formed sequence could have, at least 1.
// Reads no byte past available.
bool DecodeUTF8Sequence(const uint8_t* bytes, size_t available, char32_t& c, size_t& used);

} // namespace Platform
