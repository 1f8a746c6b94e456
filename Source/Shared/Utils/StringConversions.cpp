/*
 * Classifies, compares, case-maps, trims and converts text for the wide and the narrow string
 * class. Ordering runs through small readers that yield UTF-16 units, so valid wide and UTF-8
 * texts follow the same order. Wide case mapping and case-blind comparison go through temporary
 * platform strings, while narrow text is mapped byte by byte from tables filled on first use.
 * Numbers of both classes are formatted by the same printf-style helpers.
 */
#include "Utils/StringConversions.h"

#include "Platform/PlatformCharacterSets.h"
#include "Platform/PlatformString.h"
#include "Platform/PlatformUnicode.h"
#include "Utils/PlatformStrings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

using Platform::CharacterSet;
using StringUtils::HeldString;

namespace {

constexpr wchar_t kLastBMP = 0xFFFF;
constexpr wchar_t kLastScalar = 0x10FFFF;
constexpr char kFirstNonASCII = static_cast<char>(0x80);
constexpr size_t kPascalMaxBytes = 255;

// wchar_t can be a signed type, so negative values are turned away before the cast to char16_t
// would fold them into the valid range. The sets are asked with one 16-bit unit, so a character
// above 0xFFFF is in none of them.
bool InSet(CharacterSet set, wchar_t c)
{
    return c >= 0 && c <= kLastBMP && Platform::IsCharacterMember(set, static_cast<char16_t>(c));
}

bool IsASCII(char c)
{
    return static_cast<unsigned char>(c) < static_cast<unsigned char>(kFirstNonASCII);
}

// A byte from 0x80 on may be a part of a longer character, so it belongs to no class.
bool InSet(CharacterSet set, char c)
{
    return IsASCII(c) && Platform::IsCharacterMember(set, static_cast<char16_t>(c));
}

// Yields the UTF-16 units of a wide text one at a time.
class WideUnits
{
public:
    explicit WideUnits(const wchar_t* text) : m_Text(text != nullptr ? text : L"") {}
    // 0 at the end.
    char32_t Next()
    {
        // A waiting second half of a surrogate pair is at least 0xDC00, so 0 can stand for nothing
        // pending.
        if (m_Pending != 0)
        {
            const char16_t u = m_Pending;
            m_Pending = 0;
            return u;
        }
        const wchar_t c = *m_Text;
        // The pointer stays on the NUL, so further calls keep returning 0.
        if (c == 0)
            return 0;
        ++m_Text;
        if (c > kLastBMP && c <= kLastScalar)
        {
            // Splits a character into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
            // upper bits 0x3D give 0xD83D now and whose lower ten bits 0x200 give 0xDE00 on the
            // next call.
            const uint32_t v = static_cast<uint32_t>(c) - 0x10000;
            m_Pending = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
            return 0xD800 + (v >> 10);
        }
        // Values outside Unicode all become U+FFFD and so compare equal to each other.
        if (c < 0 || c > kLastScalar)
            return 0xFFFD;
        return static_cast<char32_t>(c);
    }

private:
    const wchar_t* m_Text;
    char16_t m_Pending = 0;
};

// Yields the UTF-16 units of UTF-8 text; a byte that starts no valid sequence
// becomes the lone unit 0xDC00 + byte, so every text has a place in the order.
class UTF8Units
{
public:
    explicit UTF8Units(const char* text) : m_Text(reinterpret_cast<const unsigned char*>(text != nullptr ? text : ""))
    {
    }
    char32_t Next()
    {
        if (m_Pending != 0)
        {
            const char16_t u = m_Pending;
            m_Pending = 0;
            return u;
        }
        const unsigned char lead = *m_Text;
        if (lead == 0)
            return 0;
        // A sequence is at most four bytes, and never reaches past the text's NUL.
        char32_t c = 0;
        size_t used = 0;
        if (!Platform::DecodeUTF8Sequence(m_Text, strnlen(reinterpret_cast<const char*>(m_Text), 4), c, used))
            return Escape(lead);
        m_Text += used;
        if (c >= 0x10000)
        {
            m_Pending = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            return 0xD800 + ((c - 0x10000) >> 10);
        }
        return c;
    }

private:
    // Steps over a single byte, so decoding starts afresh at the next one: the byte 0xFF yields
    // 0xDCFF.
    char32_t Escape(unsigned char byte)
    {
        ++m_Text;
        return 0xDC00 + byte;
    }
    const unsigned char* m_Text;
    char16_t m_Pending = 0;
};

// Orders by UTF-16 unit, not by code point: U+1F600 starts with 0xD83D and so sorts before U+FF01,
// though its number is larger. A text that ends first yields 0 and sorts before its longer forms.
// The readers are taken by value because reading uses them up.
template <typename Units>
int CompareUnits(Units a, Units b)
{
    for (;;)
    {
        const char32_t x = a.Next();
        const char32_t y = b.Next();
        if (x != y)
            return x < y ? -1 : 1;
        // Both units are equal here, so a 0 means that both texts ended together.
        if (x == 0)
            return 0;
    }
}

Kel::String MapCase(const Kel::String& text, bool upper)
{
    if (text.IsEmpty())
        return text;
    HeldString string(StringUtils::ToPlatformString(text));
    if (upper)
        Platform::UppercaseString(string.ref);
    else
        Platform::LowercaseString(string.ref);
    return StringUtils::FromPlatformString(string.ref);
}

wchar_t MapCharCase(wchar_t c, bool upper)
{
    // 0, negative values and characters above 0xFFFF come back unchanged, since the platform
    // string below is built from one UTF-16 unit.
    if (c <= 0 || c > kLastBMP)
        return c;
    const char16_t unit = static_cast<char16_t>(c);
    HeldString string(Platform::CreateString(&unit, 1));
    if (upper)
        Platform::UppercaseString(string.ref);
    else
        Platform::LowercaseString(string.ref);
    // Only the first unit of the mapped text is kept, so a mapping to several characters gives its
    // first one. An empty result gives c back.
    return Platform::GetLength(string.ref) != 0 ? static_cast<wchar_t>(Platform::GetCharacterAt(string.ref, 0)) : c;
}

// The byte as a one-character text in the system encoding, mapped and brought back.
// A byte that is no character on its own (part of a UTF-8 sequence) stays as it is.
char MapByteCase(char c, bool upper)
{
    const uint8_t byte = static_cast<uint8_t>(c);
    HeldString string(Platform::CreateStringFromBytes(&byte, 1, Platform::SystemEncoding()));
    if (string.ref == nullptr)
        return c;
    if (upper)
        Platform::UppercaseString(string.ref);
    else
        Platform::LowercaseString(string.ref);
    uint8_t out[4] = {};
    size_t used = 0;
    Platform::GetBytes(string.ref, 0, Platform::GetLength(string.ref), Platform::SystemEncoding(), '?', out, sizeof out,
                       &used);
    // Only the first byte of the mapped character is returned. 0 means that the platform produced
    // no bytes, and AnsiString::ToUpper ends its text at such a byte.
    return used != 0 ? static_cast<char>(out[0]) : 0;
}

// Explicit lengths let EqualsNoCaseAt compare a piece of a text without copying it out. The casts
// rely on wchar_t being 32 bits wide.
int CompareNoCaseRefs(const wchar_t* left, size_t leftLength, const wchar_t* right, size_t rightLength)
{
    HeldString a(Platform::CreateStringFromUTF32(reinterpret_cast<const char32_t*>(left), leftLength));
    HeldString b(Platform::CreateStringFromUTF32(reinterpret_cast<const char32_t*>(right), rightLength));
    return Platform::CompareStrings(a.ref, b.ref, true);
}

bool IsTrimmed(wchar_t c)
{
    return InSet(CharacterSet::WHITESPACE_AND_NEWLINE, c);
}

// The C library's formatting of a value into a narrow text, whatever its length.
template <typename... Args>
std::string Format(const char* format, Args... args)
{
    char small[64];
    const int n = std::snprintf(small, sizeof small, format, args...);
    if (n < 0)
        return std::string();
    // snprintf reports the full length even when it cut the text. Up to 63 characters fit beside
    // the NUL; from 64 on the value is formatted again into a string of n + 1 bytes, and the
    // resize then drops the NUL.
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&text[0], text.size(), format, args...);
    text.resize(static_cast<size_t>(n));
    return text;
}

std::string FormatDouble(int decimals, bool trim, double value)
{
    // -1 selects plain "%f", which prints six decimals. Otherwise the format is itself formatted:
    // 2 decimals turn "%%.%if" into "%.2f".
    const std::string format = decimals == -1 ? std::string("%f") : Format("%%.%if", decimals);
    std::string text = Format(format.c_str(), value);
    // Without the test for a '.', the text "100" would lose its zeros. "2.500" becomes "2.5", and
    // "2.000" goes through "2." to "2".
    if (trim && text.find('.') != std::string::npos)
    {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

// Makes one wide character of each byte, which is right only for ASCII such as the number texts
// passed here.
Kel::String Widen(const std::string& ascii)
{
    return Kel::String(std::wstring(ascii.begin(), ascii.end()));
}

// Keeps the low 32 bits instead of limiting the value: where long has 64 bits, 4294967297 gives 1.
int LowBits(long value)
{
    return static_cast<int>(static_cast<unsigned long>(value) & 0xFFFFFFFFul);
}

} // namespace

// Character classes ---------------------------------------------------------

bool IsWhitespace(wchar_t c)
{
    return InSet(CharacterSet::WHITESPACE_AND_NEWLINE, c);
}
bool IsLetter(wchar_t c)
{
    return InSet(CharacterSet::LETTER, c);
}
bool IsDigit(wchar_t c)
{
    return InSet(CharacterSet::DECIMAL_DIGIT, c);
}
bool IsLetterOrDigit(wchar_t c)
{
    return IsLetter(c) || IsDigit(c);
}
// Asks for a different set than the wide form and adds CR and LF itself, so the two forms need not
// agree on other control characters.
bool IsWhitespace(char c)
{
    return InSet(CharacterSet::WHITESPACE, c) || c == '\r' || c == '\n';
}
bool IsLetter(char c)
{
    return InSet(CharacterSet::LETTER, c);
}
bool IsAlphaNumeric(char c)
{
    return InSet(CharacterSet::ALPHANUMERIC, c);
}
bool IsDigit(char c)
{
    return InSet(CharacterSet::DECIMAL_DIGIT, c);
}

// Both ends of a range belong to it, so U+4E00 matches the fourth one. The last range ends at
// 0xFFEF, so a character above 0xFFFF, such as U+20000, gives false.
bool IsEastAsianWide(wchar_t c)
{
    struct Range
    {
        wchar_t first, last;
    };
    static const Range ranges[] = {
        {0x1100, 0x11FF}, {0x2E80, 0x2FDF}, {0x2FF0, 0x4DBF}, {0x4E00, 0xA4CF},
        {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFFEF},
    };
    for (const Range& r : ranges)
        if (c >= r.first && c <= r.last)
            return true;
    return false;
}

wchar_t ToUpperChar(wchar_t c)
{
    return MapCharCase(c, true);
}
wchar_t ToLowerChar(wchar_t c)
{
    return MapCharCase(c, false);
}

// The readers take null as the empty text, so null and "" compare equal.
int CompareText(const wchar_t* left, const wchar_t* right)
{
    return CompareUnits(WideUnits(left), WideUnits(right));
}

int CompareText(const char* left, const char* right)
{
    return CompareUnits(UTF8Units(left), UTF8Units(right));
}

int CompareTextNoCase(const wchar_t* left, const wchar_t* right)
{
    const wchar_t* a = left != nullptr ? left : L"";
    const wchar_t* b = right != nullptr ? right : L"";
    return CompareNoCaseRefs(a, std::wcslen(a), b, std::wcslen(b));
}

namespace StringUtils {

// Drops whitespace and line ends everywhere in the text, while Trim takes them only from the two
// ends: " a b " becomes "ab" here.
Kel::String RemoveWhitespace(const Kel::String& text)
{
    std::wstring kept;
    kept.reserve(text.GetLength());
    for (size_t i = 0; i < text.GetLength(); ++i)
        if (!IsTrimmed(text[i]))
            kept.push_back(text[i]);
    if (kept.size() == text.GetLength())
        return text;
    return Kel::String(kept);
}

} // namespace StringUtils

namespace Kel {

bool operator<(const String& left, const String& right)
{
    return CompareText(left.c_str(), right.c_str()) < 0;
}

String::String(const char* bytes, int codePage)
{
    // Puts the object into its empty state first, because the assignment below works on an object
    // that must already be valid. A null pointer leaves it empty.
    Init(nullptr, 0);
    if (bytes != nullptr)
        *this = StringUtils::DecodeFromBytes(bytes, std::strlen(bytes), StringUtils::CodePageToEncoding(codePage));
}

void String::AssignBytes(const void* bytes, size_t count, int codePage)
{
    // Null or a count of 0 leaves the old text in place; it does not clear it.
    if (bytes == nullptr || count == 0)
        return;
    *this = StringUtils::DecodeFromBytes(bytes, count, StringUtils::CodePageToEncoding(codePage));
}

// The first byte is the count and the text follows it without a NUL: the bytes 3, 'a', 'b', 'c'
// give "abc". A count of 0 keeps the old text, as AssignBytes does.
void String::AssignPascalString(const unsigned char* lengthPrefixed)
{
    if (lengthPrefixed != nullptr)
        AssignBytes(lengthPrefixed + 1, lengthPrefixed[0], StringUtils::kSystemCodePage);
}

void String::ToPascalString(unsigned char* str255) const
{
    StringUtils::EncodeToPascalString(*this, str255, StringUtils::kSystemCodePage);
}

String String::FromInt(int value)
{
    return Widen(Format("%d", value));
}
String String::FromUInt(unsigned int value)
{
    return Widen(Format("%u", value));
}
String String::FromInt64(int64_t value)
{
    return Widen(Format("%lld", static_cast<long long>(value)));
}
String String::FromUInt64(uint64_t value)
{
    return Widen(Format("%llu", static_cast<unsigned long long>(value)));
}
String String::FromDouble(int decimals, bool trim, double value)
{
    return Widen(FormatDouble(decimals, trim, value));
}

// Reads the number at the start, so "12ab" gives 12 and a text without one gives 0. wcstol limits
// the value to the range of long, and LowBits then cuts it to 32 bits.
int String::ToInt() const
{
    return LowBits(std::wcstol(c_str(), nullptr, 10));
}
long String::ToLong() const
{
    return std::wcstol(c_str(), nullptr, 10);
}
int64_t String::ToInt64() const
{
    return static_cast<int64_t>(std::wcstoll(c_str(), nullptr, 10));
}
float String::ToFloat() const
{
    return static_cast<float>(std::wcstod(c_str(), nullptr));
}

// An empty text gives true. Digits are those of the platform's decimal-digit set, which is wider
// than '0' to '9', so true does not promise that ToInt can read the text.
bool String::IsAllDigits() const
{
    for (size_t i = 0; i < GetLength(); ++i)
        if (!IsDigit((*this)[i]))
            return false;
    return true;
}

bool String::ContainsEastAsianWide() const
{
    for (size_t i = 0; i < GetLength(); ++i)
        if (IsEastAsianWide((*this)[i]))
            return true;
    return false;
}

String String::ToUpper() const
{
    return MapCase(*this, true);
}
String String::ToLower() const
{
    return MapCase(*this, false);
}

int String::CompareNoCase(const String& other) const
{
    return CompareNoCaseRefs(c_str(), GetLength(), other.c_str(), other.GetLength());
}

bool String::EqualsNoCase(const String& other) const
{
    return CompareNoCase(other) == 0;
}

bool String::EqualsNoCase(const wchar_t* other) const
{
    return CompareTextNoCase(c_str(), other) == 0;
}

bool String::EqualsNoCaseAt(size_t start, size_t count, const String& other) const
{
    const size_t length = GetLength();
    // The start is tested first, so length - start cannot wrap below 0. In a text of 5 characters,
    // start 3 allows a count of at most 2. A start at the very end is refused unless the text is
    // empty.
    if (start > length || count > length - start || count > other.GetLength() || (length != 0 && start >= length))
        return false;
    // The piece is compared with the whole of other, not with its first count characters: "Hello"
    // at 0 for 2 equals "HE" but not "H".
    return CompareNoCaseRefs(c_str() + start, count, other.c_str(), other.GetLength()) == 0;
}

String String::Trim() const
{
    const size_t length = GetLength();
    size_t first = 0;
    while (first < length && IsTrimmed((*this)[first]))
        ++first;
    size_t end = length;
    // The lower bound is first, not 0: in a text of blanks alone, first has already reached the
    // length, so this loop does not run and the result is empty.
    while (end > first && IsTrimmed((*this)[end - 1]))
        --end;
    return String(c_str() + first, static_cast<ptrdiff_t>(end - first));
}

} // namespace Kel

// AnsiString ----------------------------------------------------------------

bool operator<(const AnsiString& left, const AnsiString& right)
{
    return CompareText(left.c_str(), right.c_str()) < 0;
}

AnsiString::AnsiString(const wchar_t* text, int codePage)
{
    Init(nullptr, 0);
    if (text == nullptr)
        return;
    size_t needed = 0;
    StringUtils::EncodeToCodePage(codePage, text, nullptr, needed);
    char* buffer = new char[needed + 1];
    // Goes in as the room for the text and comes back as the bytes stored. The NUL is then set at
    // that place, for which the buffer has its extra byte.
    size_t written = needed;
    StringUtils::EncodeToCodePage(codePage, text, buffer, written);
    buffer[written] = 0;
    *this = AdoptBuffer(buffer);
}

// The target needs room for 256 bytes: the count and up to 255 bytes of text. A text of 300 bytes
// is cut to 255, counted in bytes and not in characters.
void AnsiString::ToPascalString(unsigned char* str255) const
{
    const size_t count = GetLength() < kPascalMaxBytes ? GetLength() : kPascalMaxBytes;
    str255[0] = static_cast<unsigned char>(count);
    if (count != 0)
        std::memcpy(str255 + 1, c_str(), count);
}

AnsiString AnsiString::FromInt(int value)
{
    return AnsiString(Format("%d", value));
}
AnsiString AnsiString::FromUInt(unsigned int value)
{
    return AnsiString(Format("%u", value));
}
AnsiString AnsiString::FromInt64(int64_t value)
{
    return AnsiString(Format("%lld", static_cast<long long>(value)));
}
AnsiString AnsiString::FromUInt64(uint64_t value)
{
    return AnsiString(Format("%llu", static_cast<unsigned long long>(value)));
}
AnsiString AnsiString::FromDouble(int decimals, bool trim, double value)
{
    return AnsiString(FormatDouble(decimals, trim, value));
}

// Goes through long like String::ToInt, so a number too large for int keeps its low 32 bits.
int AnsiString::ToInt() const
{
    return LowBits(std::strtol(c_str(), nullptr, 10));
}
int64_t AnsiString::ToInt64() const
{
    return static_cast<int64_t>(std::strtoll(c_str(), nullptr, 10));
}
float AnsiString::ToFloat() const
{
    return static_cast<float>(std::strtod(c_str(), nullptr));
}

// Only '0' to '9' count here, unlike in String::IsAllDigits; an empty text gives true in both.
bool AnsiString::IsAllDigits() const
{
    for (size_t i = 0; i < GetLength(); ++i)
        if ((*this)[i] < '0' || (*this)[i] > '9')
            return false;
    return true;
}

namespace {

constexpr size_t kByteValues = 256;

// The byte mappings never change: made once through the platform, then looked up.
struct ByteCaseTables
{
    char upper[kByteValues];
    char lower[kByteValues];
    ByteCaseTables()
    {
        for (size_t i = 0; i < kByteValues; ++i)
        {
            upper[i] = MapByteCase(static_cast<char>(i), true);
            lower[i] = MapByteCase(static_cast<char>(i), false);
        }
    }
};

// C++ runs the initialization of a local static once even when several threads arrive together,
// and the tables are only read afterwards.
const ByteCaseTables& CaseTables()
{
    static const ByteCaseTables tables;
    return tables;
}

} // namespace

char AnsiString::ToUpperChar(char c)
{
    // The cast is needed for the index: where char is signed, the byte 0xE9 would otherwise mean
    // -23.
    return CaseTables().upper[static_cast<unsigned char>(c)];
}
char AnsiString::ToLowerChar(char c)
{
    return CaseTables().lower[static_cast<unsigned char>(c)];
}

AnsiString AnsiString::ToUpper() const
{
    const size_t length = GetLength();
    if (length == 0)
        return *this;
    std::string upper(length, '\0');
    for (size_t i = 0; i < length; ++i)
        upper[i] = ToUpperChar((*this)[i]);
    return AnsiString(upper.c_str()); // a byte mapped to 0 ends the text
}

// Both sides are mapped into new upper-case texts, which are then put in UTF-16 order. The mapping
// sees one byte at a time, so a letter made of several bytes keeps its case and differs from its
// other form.
int AnsiString::CompareNoCase(const AnsiString& other) const
{
    return CompareText(ToUpper().c_str(), other.ToUpper().c_str());
}

bool AnsiString::EqualsNoCase(const AnsiString& other) const
{
    return CompareNoCase(other) == 0;
}
bool AnsiString::EqualsNoCase(const char* other) const
{
    return CompareNoCase(AnsiString(other)) == 0;
}

bool AnsiString::EqualsNoCaseAt(size_t start, size_t count, const AnsiString& other) const
{
    const size_t length = GetLength();
    if (start > length || count > length - start || count > other.GetLength())
        return false;
    const AnsiString otherUpper = other.ToUpper();
    // The piece has to match all of other, so their lengths must agree. The mapped length is used
    // because a byte mapped to 0 can make the upper-case text shorter.
    if (otherUpper.GetLength() != count)
        return false;
    const AnsiString upper = ToUpper();
    // The mapped text can be shorter than the length tested above, so its end is checked again
    // before memcmp reads count bytes from start.
    if (upper.GetLength() < start + count)
        return false;
    return std::memcmp(upper.c_str() + start, otherUpper.c_str(), count) == 0;
}
