// Numbers as the texts used for numbering things (decimal, Roman, repeated letters),
// hexadecimal and grouped decimal text, digit-string tests and four-character codes.
#pragma once

#include "Utils/KelString.h"

#include <cstdint>

namespace StringUtils {

// Numbering styles; any other value is no style.
typedef unsigned int NumberStyle;
enum : NumberStyle
{
    NUMBER_STYLE_DECIMAL = 0,
    NUMBER_STYLE_UPPER_ROMAN = 1,
    NUMBER_STYLE_LOWER_ROMAN = 2,
    NUMBER_STYLE_LOWER_LETTERS = 3,
    NUMBER_STYLE_UPPER_LETTERS = 4
};

// What reading a text in an unknown style gives.
const unsigned int kNoNumber = 0xFFFFFFFFu;

Kel::String NumberToText(int n, NumberStyle style);
unsigned int NumberFromText(const Kel::String& text, NumberStyle style);

Kel::String RomanFromNumber(int n); // lower case; n <= 0 gives ""
unsigned int NumberFromRoman(const Kel::String& text);
Kel::String LettersFromNumber(int n, NumberStyle style);
unsigned int NumberFromLetters(const Kel::String& text);
int LetterIndex(char c); // 1..26 for a letter, else 0

unsigned int HexValue(const Kel::String& text); // the digits after the first "0x", else all
unsigned int HexDigitsValue(const Kel::String& text);
int NumberFromHexOrDecimal(Kel::String text);
Kel::String HexText(unsigned int value, bool withPrefix);
Kel::String FormatWithThousands(int value);

bool IsUnsignedNumberText(const Kel::String& text);
bool IsSignedNumberText(const Kel::String& text);

// Exactly four characters: chars up to the first zero one, then pad.
Kel::String FourCharCodeText(const wchar_t chars[4], wchar_t pad);
// Mac Roman characters packed first-most-significant; short texts are padded,
// only the first four characters of a longer text count.
uint32_t FourCharCodeFromText(const Kel::String& text, char pad);
Kel::String TextFromFourCharCode(uint32_t code);

} // namespace StringUtils
