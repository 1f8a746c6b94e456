// The byte forms of text the system writes and reads itself: UTF-8 (messages,
// paths, text files) and big-endian UTF-16 (the binary tree-node form).
#pragma once

#include "Utils/AnsiString.h"
#include "Utils/ByteBuffer.h"
#include "Utils/KelString.h"

#include <cstddef>
#include <string>

// Appends the UTF-8 form of count characters (no terminator). Always true.
bool EncodeUTF8(const wchar_t* chars, size_t count, ByteBuffer& out);
// Appends one 32-bit character (4 bytes, host order) per decoded sequence. Bad
// sequences are skipped; four-byte sequences are skipped whole. True when no byte was skipped.
bool DecodeUTF8(const void* bytes, size_t length, ByteBuffer& out);

AnsiString StringToUTF8(const Kel::String& text);
std::string WStringToUTF8(const std::wstring& text);
bool AppendUTF8(const Kel::String& text, ByteBuffer& out);
// out = the decoded text (measured up to the first NUL); returns DecodeUTF8's answer.
bool DecodeUTF8ToString(const void* bytes, size_t length, Kel::String& out);
bool UTF8ToString(const AnsiString& utf8, Kel::String& out);
bool UTF8ToWString(const std::string& utf8, std::wstring& out);

// byteCount / 2 characters, each a big-endian unit (no surrogate pairing); an odd
// last byte is ignored; measured up to the first NUL.
Kel::String StringFromUTF16BE(const void* bytes, size_t byteCount);
// A new[] array of 2 x length bytes (the caller deletes it), each character's low
// 16 bits high byte first.
unsigned char* StringToUTF16BE(const Kel::String& text, unsigned int& byteCount);
// Copies byteCount bytes pairwise with each pair's bytes exchanged; an odd last byte is not copied.
void SwapBytePairs(const void* source, void* destination, size_t byteCount);

// Test texts: count characters from the C library's generator seeded with seed,
// each at least minimum and outside U+D800-U+DFFF.
void MakeRandomUnicodeText(unsigned int seed, wchar_t minimum, wchar_t* destination, size_t count);
