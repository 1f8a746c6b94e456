/*
 * Converts numbers to and from text: decimal, Roman numerals, list letters, hexadecimal, grouped
 * thousands and four-character codes. Two dispatchers choose the conversion by style, and the
 * Roman and letter functions can also be called directly. The readers are lenient: they skip over,
 * ignore or count as zero what they do not understand instead of reporting an error. Strict
 * checking is left to the two pattern tests, so a caller that needs valid input has to ask them
 * first.
 */
#include "Utils/NumberText.h"

#include "Utils/AnsiString.h"
#include "Utils/RegExp.h"
#include "Utils/StringConversions.h"

#include <cwchar>
#include <locale>
#include <memory>
#include <sstream>
#include <string>

namespace StringUtils {

namespace {

const int kWindows1252 = 0;
const int kMacRoman = 1;
const int kAlphabetLength = 26;
const size_t kFourCharCodeLength = 4;

// Numeric punctuation that groups digits in threes with ','.
template <typename CharT>
class ThousandCommaFacet : public std::numpunct<CharT>
{
public:
    // A reference count of 0 makes the locale that receives the facet its owner, which deletes it.
    ThousandCommaFacet() : std::numpunct<CharT>(static_cast<size_t>(0)) {}

protected:
    CharT do_thousands_sep() const override { return static_cast<CharT>(','); }
    // One character with the value 3; the last group size repeats, so every further group has
    // three digits too.
    std::string do_grouping() const override { return "\3"; }
};

// One letter of the Roman places: carry letter and value, one, five and ten letters, unit.
struct RomanPlace
{
    wchar_t carry;
    unsigned carryValue;
    wchar_t one;
    wchar_t five;
    wchar_t ten;
    unsigned unit;
};

// Hundreds, tens, units. NumberFromRoman walks the places in this order and never goes back, and
// it compares lower-case letters.
const RomanPlace kRomanPlaces[] = {
    {L'm', 1000, L'c', L'd', L'm', 100},
    {L'c', 100, L'x', L'l', L'c', 10},
    {L'x', 10, L'i', L'v', L'x', 1},
};

unsigned HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return static_cast<unsigned>(c - L'0');
    if (c >= L'a' && c <= L'f')
        return static_cast<unsigned>(c - L'a' + 10);
    if (c >= L'A' && c <= L'F')
        return static_cast<unsigned>(c - L'A' + 10);
    // Any other character counts as the digit zero, so "1G2" reads as 0x102.
    return 0;
}

// Shifts after each digit but the last: "1F" goes 1, 16, 31. Beyond eight digits the leading ones
// are shifted out, so "123456789" gives 0x23456789.
unsigned HexOf(const wchar_t* text, size_t length)
{
    unsigned value = 0;
    for (size_t i = 0; i < length; ++i)
    {
        value += HexDigit(text[i]);
        if (i + 1 < length)
            value <<= 4;
    }
    return value;
}

// The signed low byte, folded to lower case when it is at most 0x60; 1..26 for a..z.
int LetterPosition(wchar_t c)
{
    // Only the low byte counts. 'C' is 0x43, becomes 0x63 and yields 3; bytes from 0x80 up are
    // negative and, even after the addition, fall outside the letters and give 0.
    int value = static_cast<signed char>(static_cast<unsigned char>(c & 0xFF));
    if (value <= 0x60)
        value += 0x20;
    if (value >= 'a' && value <= 'z')
        return value - 'a' + 1;
    return 0;
}

// The text in Windows-1252 (characters it cannot hold read as '?'), searched for the pattern.
bool Matches(RegExp& pattern, const Kel::String& text)
{
    // The '?' that replaces such a character matches neither a digit nor a minus sign, so the text
    // is rejected.
    return pattern.Search(AnsiString(text.c_str(), kWindows1252));
}

} // namespace

Kel::String NumberToText(int n, NumberStyle style)
{
    switch (style)
    {
        case NUMBER_STYLE_DECIMAL: return Kel::String::FromInt(n);
        case NUMBER_STYLE_UPPER_ROMAN: return RomanFromNumber(n).ToUpper();
        case NUMBER_STYLE_LOWER_ROMAN: return RomanFromNumber(n);
        case NUMBER_STYLE_LOWER_LETTERS:
        case NUMBER_STYLE_UPPER_LETTERS: return LettersFromNumber(n, style);
        default: return Kel::String();
    }
}

unsigned int NumberFromText(const Kel::String& text, NumberStyle style)
{
    switch (style)
    {
        // Reads the leading number and ignores what follows; text without one gives 0, and "-1"
        // wraps round to the largest unsigned value.
        case NUMBER_STYLE_DECIMAL: return static_cast<unsigned int>(std::wcstol(text.c_str(), nullptr, 10));
        case NUMBER_STYLE_UPPER_ROMAN:
        case NUMBER_STYLE_LOWER_ROMAN: return NumberFromRoman(text);
        case NUMBER_STYLE_LOWER_LETTERS:
        case NUMBER_STYLE_UPPER_LETTERS: return NumberFromLetters(text);
        default: return kNoNumber;
    }
}

// Takes off the largest part first: 1994 gives "m", "cm", "xc" and "iv". Numbers below 1 give an
// empty text, and thousands simply repeat, so 4000 is "mmmm".
Kel::String RomanFromNumber(int n)
{
    static const wchar_t* const kUnits[] = {L"", L"i", L"ii", L"iii", L"iv", L"v", L"vi", L"vii", L"viii", L"ix"};
    std::wstring out;
    if (n <= 0)
        return Kel::String();
    while (n >= 1000)
    {
        out += L'm';
        n -= 1000;
    }
    if (n >= 900)
    {
        out += L"cm";
        n -= 900;
    }
    else if (n >= 500)
    {
        out += L'd';
        n -= 500;
    }
    else if (n >= 400)
    {
        out += L"cd";
        n -= 400;
    }
    while (n >= 100)
    {
        out += L'c';
        n -= 100;
    }
    if (n >= 90)
    {
        out += L"xc";
        n -= 90;
    }
    else if (n >= 50)
    {
        out += L'l';
        n -= 50;
    }
    else if (n >= 40)
    {
        out += L"xl";
        n -= 40;
    }
    while (n >= 10)
    {
        out += L'x';
        n -= 10;
    }
    // At most 9 is left here, which keeps the index inside the table; 0 adds nothing.
    out += kUnits[n];
    return Kel::String(out);
}

// Moves once through the text, adding what each place recognises: "mcmxciv" gives 1000, 900, 90
// and 4. Reading stops at the first letter that fits no remaining place, the rest is ignored, and
// empty text gives 0.
unsigned int NumberFromRoman(const Kel::String& source)
{
    Kel::String text = source.ToLower();
    const size_t length = text.GetLength();
    size_t at = 0;
    unsigned value = 0;
    // Reading past the end sees the NUL, which no letter matches.
    auto current = [&]() { return at < length ? text[at] : L'\0'; };
    auto next = [&]() { return at + 1 < length ? text[at + 1] : L'\0'; };

    for (const RomanPlace& place : kRomanPlaces)
    {
        // Collects letters the place before left over: in "cmc" the last 'c' is added here as 100,
        // which makes 1000.
        while (current() == place.carry)
        {
            value += place.carryValue;
            ++at;
        }
        if (current() == place.five)
        {
            value += 5 * place.unit;
            ++at;
        }
        if (current() == place.one)
        {
            if (next() == place.ten)
            {
                value += 9 * place.unit;
                at += 2;
            }
            else if (next() == place.five)
            {
                value += 4 * place.unit;
                at += 2;
            }
            else
            {
                while (current() == place.one)
                {
                    value += place.unit;
                    ++at;
                }
            }
        }
        // A five-letter behind the ones is added, not subtracted, so "xxl" reads as 70.
        if (current() == place.five)
        {
            value += 5 * place.unit;
            ++at;
        }
    }
    // Takes an 'i' left after a subtractive pair, so "ivi" gives 5.
    while (current() == L'i')
    {
        value += 1;
        ++at;
    }
    return value;
}

Kel::String LettersFromNumber(int n, NumberStyle style)
{
    if (style != NUMBER_STYLE_LOWER_LETTERS && style != NUMBER_STYLE_UPPER_LETTERS)
        return Kel::String();
    if (n <= 0)
        n = 1;
    int k = n - 1;
    wchar_t letter = static_cast<wchar_t>((style == NUMBER_STYLE_UPPER_LETTERS ? L'A' : L'a') + k % kAlphabetLength);
    // The letter repeats once more for every full alphabet: 26 is "z", 27 is "aa" and 28 is "bb".
    return Kel::String(letter, static_cast<size_t>(k / kAlphabetLength + 1));
}

unsigned int NumberFromLetters(const Kel::String& text)
{
    size_t length = text.GetLength();
    if (length == 0)
        return 0;
    // Only the first letter and the length matter: "bb" gives 2 + 26 = 28, and so does "bz".
    return static_cast<unsigned int>(LetterPosition(text[0]) + kAlphabetLength * (length - 1));
}

int LetterIndex(char c)
{
    return LetterPosition(static_cast<unsigned char>(c));
}

unsigned int HexValue(const Kel::String& text)
{
    int prefix = text.Find(Kel::String(L"0x"));
    if (prefix < 0)
        return HexOf(text.c_str(), text.GetLength());
    // The prefix may stand anywhere, and what comes before it is skipped: "#0x1F" gives 31.
    size_t start = static_cast<size_t>(prefix) + 2;
    return HexOf(text.c_str() + start, text.GetLength() - start);
}

unsigned int HexDigitsValue(const Kel::String& text)
{
    // Looks for no prefix, so "A0x1" is 0xA001 here, with the 'x' as a zero digit, while HexValue
    // gives 1.
    return HexOf(text.c_str(), text.GetLength());
}

int NumberFromHexOrDecimal(Kel::String text)
{
    text = RemoveWhitespace(text);
    if (text.GetLength() >= 2 && text[0] == L'0' && text[1] == L'x')
        return static_cast<int>(HexValue(text));
    return text.ToInt();
}

Kel::String HexText(unsigned int value, bool withPrefix)
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring digits;
    // Stops with one digit left, which is written after the loop, so 0 still gives "0".
    while (value > 15)
    {
        digits.insert(digits.begin(), kDigits[value % 16]);
        value /= 16;
    }
    digits.insert(digits.begin(), kDigits[value]);
    if (withPrefix)
        digits.insert(0, L"0x");
    return Kel::String(digits);
}

Kel::String FormatWithThousands(int value)
{
    // Based on the classic locale, so the user's settings do not change the result: 1234567 gives
    // "1,234,567". The locale frees the facet.
    std::locale grouped(std::locale::classic(), new ThousandCommaFacet<wchar_t>());
    std::wostringstream stream;
    stream.imbue(grouped);
    stream << value;
    return Kel::String(stream.str());
}

// The whole text must match: "^" and "$" would accept one line of it, and "$" a line
// end after the digits.
bool IsUnsignedNumberText(const Kel::String& text)
{
    // Built on the first call and kept for later ones. At least one digit is required, so empty
    // text fails.
    static RegExp pattern(AnsiString("\\A\\d+\\z"), true);
    return Matches(pattern, text);
}

bool IsSignedNumberText(const Kel::String& text)
{
    static RegExp pattern(AnsiString("\\A-?\\d+\\z"), true);
    return Matches(pattern, text);
}

Kel::String FourCharCodeText(const wchar_t chars[4], wchar_t pad)
{
    std::wstring out;
    bool ended = false;
    for (size_t i = 0; i < kFourCharCodeLength; ++i)
    {
        // Once a NUL is met, every later place is padded as well, even if more characters follow
        // it.
        if (chars[i] == L'\0')
            ended = true;
        out += ended ? pad : chars[i];
    }
    return Kel::String(out);
}

uint32_t FourCharCodeFromText(const Kel::String& text, char pad)
{
    uint32_t code = 0;
    for (size_t i = 0; i < kFourCharCodeLength; ++i)
    {
        // The pad goes through unsigned char so that a value above 0x7F does not widen to a
        // negative number.
        wchar_t one[2] = {i < text.GetLength() ? text[i] : static_cast<wchar_t>(static_cast<unsigned char>(pad)), 0};
        AnsiString byte(one, kMacRoman);
        // The first character ends up in the highest byte: "TEXT" gives 0x54455854. Without the
        // uint8_t cast a negative char would set all the bits above it.
        code = (code << 8) | static_cast<uint8_t>(byte.IsEmpty() ? pad : byte[0]);
    }
    return code;
}

Kel::String TextFromFourCharCode(uint32_t code)
{
    char bytes[kFourCharCodeLength];
    // Takes the highest byte first, matching the order in which FourCharCodeFromText packs them.
    for (size_t i = 0; i < kFourCharCodeLength; ++i)
        bytes[i] = static_cast<char>((code >> (8 * (kFourCharCodeLength - 1 - i))) & 0xFF);
    Kel::String text;
    text.AssignBytes(bytes, kFourCharCodeLength, kMacRoman);
    return text;
}

} // namespace StringUtils
