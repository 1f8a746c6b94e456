// The byte forms of text the system writes and reads itself: UTF-8 (messages,
// paths, text files) and big-endian UTF-16 (the binary tree-node form).
//
// A Kel::String holds one code point per character. Writers take a text as code
// points: a high surrogate followed by a low one is joined into the character they
// stand for; any other surrogate, a negative value or one above U+10FFFF is no
// character and is written as the form's replacement (U+FFFD in UTF-8, '?' in
// UTF-16). Readers never pass on an ill-formed sequence as a character.
#pragma once

#include "Utils/AnsiString.h"
#include "Utils/ByteBuffer.h"
#include "Utils/KelString.h"

#include <cstddef>
#include <string>

// The character that stands for a bad UTF-8 sequence or a value that is no character.
constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point at chars[i]; i moves past it (two places for a joined surrogate
// pair). A lone surrogate or a value that is no character gives replacement.
char32_t NextCodePoint(const wchar_t* chars, size_t count, size_t& i, char32_t replacement);
// True for U+0000..U+10FFFF without the surrogates.
bool IsScalarValue(char32_t c);

// Appends the UTF-8 form of count characters (no terminator); never CESU-8: a
// surrogate pair is written as one four-byte sequence, anything that is no character
// as U+FFFD. Always true.
bool EncodeUTF8(const wchar_t* chars, size_t count, ByteBuffer& out);
// Appends one 32-bit character (4 bytes, host order) per well-formed sequence (one to
// four bytes). A bad sequence (an overlong form, an encoded surrogate, a value above
// U+10FFFF, a stray continuation byte, a lead byte without its continuation bytes) is
// skipped: the longest start of it that could have begun a well-formed sequence, or
// else its one byte, so the bytes after a broken lead are read again. True when no
// byte was skipped. Never reads past length.
bool DecodeUTF8(const void* bytes, size_t length, ByteBuffer& out);
// As DecodeUTF8, but each bad sequence it would skip appends one U+FFFD instead.
bool DecodeUTF8Replacing(const void* bytes, size_t length, ByteBuffer& out);

AnsiString StringToUTF8(const Kel::String& text);
std::string WStringToUTF8(const std::wstring& text);
bool AppendUTF8(const Kel::String& text, ByteBuffer& out);
// out = the decoded text (measured up to the first NUL); returns DecodeUTF8's answer.
bool DecodeUTF8ToString(const void* bytes, size_t length, Kel::String& out);
// The same with each bad sequence read as U+FFFD: for texts that must keep a mark
// where the sender's bytes were broken.
bool DecodeUTF8ToStringReplacing(const void* bytes, size_t length, Kel::String& out);
bool UTF8ToString(const AnsiString& utf8, Kel::String& out);
bool UTF8ToWString(const std::string& utf8, std::wstring& out);
// The bytes with every bad sequence replaced by U+FFFD (EF BF BD): always valid UTF-8,
// and unchanged when it already was.
std::string ReplaceBadUTF8(const std::string& bytes);

// A string of UTF-16 units: a high surrogate followed by a low one becomes the one
// character they stand for; every other unit one character. Measured up to the first NUL.
Kel::String StringFromUTF16Units(const char16_t* units, size_t count);
// byteCount / 2 big-endian units made into a string as StringFromUTF16Units does; an
// odd last byte is ignored.
Kel::String StringFromUTF16BE(const void* bytes, size_t byteCount);
// A new[] array (the caller deletes it) of the text's UTF-16 units, high byte first:
// two units for a character above U+FFFF, '?' for a value that is no character.
// byteCount = 2 x the units.
unsigned char* StringToUTF16BE(const Kel::String& text, unsigned int& byteCount);
// Copies byteCount bytes pairwise with each pair's bytes exchanged; an odd last byte is not copied.
void SwapBytePairs(const void* source, void* destination, size_t byteCount);

// Test texts: count characters from the C library's generator seeded with seed,
// each at least minimum and outside U+D800-U+DFFF.
void MakeRandomUnicodeText(unsigned int seed, wchar_t minimum, wchar_t* destination, size_t count);
