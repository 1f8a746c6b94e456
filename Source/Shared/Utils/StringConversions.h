// Character classes, case mapping and ordering of texts. The members of Kel::String
// and AnsiString for numbers, case and code pages are declared with the classes.
// Single wide characters are looked up as one UTF-16 unit; characters above U+FFFF
// belong to no class and keep their case.
#pragma once

#include "Utils/AnsiString.h"
#include "Utils/KelString.h"

bool IsWhitespace(wchar_t c); // whitespace and newlines
bool IsLetter(wchar_t c);     // letters and marks
bool IsDigit(wchar_t c);      // any Unicode decimal digit
bool IsLetterOrDigit(wchar_t c);
// Narrow tests for ASCII text; bytes 0x80-0xFF (parts of UTF-8 sequences) are in no class.
bool IsWhitespace(char c); // spaces and tab, CR, LF
bool IsLetter(char c);
bool IsAlphaNumeric(char c);
bool IsDigit(char c);
bool IsEastAsianWide(wchar_t c); // the wide (CJK, Hangul, full-width) blocks

wchar_t ToUpperChar(wchar_t c); // the first unit of the mapped text ('ß' gives 'S')
wchar_t ToLowerChar(wchar_t c);

// -1, 0 or 1. Literal order by UTF-16 units, a proper prefix first; the narrow form
// reads UTF-8 (bytes that are no UTF-8 sort as units of their own, U+DC80-U+DCFF).
// Null reads as "".
int CompareText(const wchar_t* left, const wchar_t* right);
int CompareText(const char* left, const char* right);
int CompareTextNoCase(const wchar_t* left, const wchar_t* right);

namespace StringUtils {
// The text without any whitespace-and-newline character.
Kel::String RemoveWhitespace(const Kel::String& text);
} // namespace StringUtils
