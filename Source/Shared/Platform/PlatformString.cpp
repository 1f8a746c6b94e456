/*
 * Keeps text as a QString behind a reference-counted handle and converts it to and from bytes.
 * Decoding goes through CreateStringFromBytes, which handles the Unicode encodings by hand and
 * passes the others to a Qt codec, refusing the whole input at the first error. Encoding goes
 * through GetBytes, which works one character at a time and puts a loss byte where a character
 * does not fit. Functions that change a string do so in place, so everyone holding the same handle
 * sees the change; CopyString gives a separate one. Only the reference count is atomic, not access
 * to the text.
 */
#include "Platform/PlatformString.h"

#include "Platform/PlatformUnicode.h"

#include <QByteArray>
#include <QString>
#include <QTextCodec>

#include <atomic>
#include <cstring>
#include <vector>

namespace Platform {

struct PlatformStringData
{
    // Starts at 1, the reference handed to the creator, so a new string needs no RetainString.
    std::atomic<int> references{1};
    QString text;
};

namespace {

constexpr char16_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kLastScalar = 0x10FFFF;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char16_t kHighSurrogateFirst = 0xD800;
constexpr char16_t kLowSurrogateFirst = 0xDC00;
constexpr char16_t kSurrogateLast = 0xDFFF;
// Size of the scratch buffer in GetBytes. EncodeCharacter checks codec output against it before
// copying, and the Unicode forms need at most 4 bytes.
constexpr size_t kMaxBytesPerCharacter = 4;

bool IsHighSurrogate(char16_t u)
{
    return u >= kHighSurrogateFirst && u < kLowSurrogateFirst;
}
bool IsLowSurrogate(char16_t u)
{
    return u >= kLowSurrogateFirst && u <= kSurrogateLast;
}
bool IsSurrogate(char32_t c)
{
    return c >= kHighSurrogateFirst && c <= kSurrogateLast;
}

// The one place where a string is allocated. Each Create and Copy function ends here, directly or
// through another, and so returns a handle with one reference.
StringRef Wrap(QString text)
{
    StringRef ref = new PlatformStringData;
    ref->text = std::move(text);
    return ref;
}

// QChar holds a single 16-bit unit, so the array can be viewed as QChars without copying.
const QChar* AsQChars(const char16_t* units)
{
    return reinterpret_cast<const QChar*>(units);
}

// The codec behind an 8-bit or multi-byte encoding; null for the ones done here by hand.
// Each is looked up once: a look-up by name goes through every alias Qt and ICU know,
// which cost more than the conversion of a short text itself. Qt keeps its codecs for
// the rest of the process.
QTextCodec* CodecFor(Encoding encoding)
{
    switch (encoding)
    {
        case kEncodingWindowsLatin1:
        {
            static QTextCodec* const windowsLatin1 = QTextCodec::codecForName("windows-1252");
            return windowsLatin1;
        }
        case kEncodingMacRoman:
        {
            static QTextCodec* const macRoman = QTextCodec::codecForName("macintosh");
            return macRoman;
        }
        // Both Japanese encodings share one codec, so a text converts the same way in either.
        case kEncodingDOSJapanese:
        case kEncodingMacJapanese:
        {
            static QTextCodec* const shiftJIS = QTextCodec::codecForName("Shift_JIS");
            return shiftJIS;
        }
        default: return nullptr;
    }
}

// The gap between the two ranges, 0xA0 to 0xDF, holds no lead bytes; the half-width katakana there
// take a single byte each.
bool IsShiftJISLead(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Strict UTF-8: no overlong forms, surrogates, values above U+10FFFF or cut sequences.
bool DecodeStrictUTF8(const uint8_t* bytes, size_t count, QString& out)
{
    // Enough for any input: 1 to 3 bytes of UTF-8 make one unit and 4 bytes make two, so there are
    // never more units than bytes.
    out.reserve(static_cast<int>(count));
    for (size_t i = 0; i < count;)
    {
        char32_t c = 0;
        size_t used = 0;
        // What was decoded so far stays in out on failure; CreateStringFromBytes then drops it and
        // returns null.
        if (!DecodeUTF8Sequence(bytes + i, count - i, c, used))
            return false;
        // UTF-16 needs two units from U+10000 on: U+1F600 becomes 0xD83D 0xDE00.
        if (c >= kFirstSupplementary)
        {
            out.append(QChar::highSurrogate(c));
            out.append(QChar::lowSurrogate(c));
        }
        else
            out.append(QChar(static_cast<ushort>(c)));
        i += used;
    }
    return true;
}

bool IsJapanese(Encoding encoding)
{
    return encoding == kEncodingDOSJapanese || encoding == kEncodingMacJapanese;
}

constexpr uint8_t kFirstNonASCII = 0x80;

bool DecodeRunWithCodec(QTextCodec* codec, const uint8_t* bytes, size_t count, QString& out)
{
    // A fresh state for each run, so its counts speak of these bytes alone and nothing carries
    // over from an earlier call.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text = codec->toUnicode(reinterpret_cast<const char*>(bytes), static_cast<int>(count), &state);
    // invalidChars counts bytes the codec rejected, remainingChars those of a character cut off at
    // the end. Either one refuses the run.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    // Multi-byte codecs mark bytes they cannot read with U+FFFD instead of counting them;
    // none of our encodings holds U+FFFD itself.
    if (text.contains(QChar(kReplacementCharacter)))
        return false;
    out += text;
    return true;
}

// The Japanese codec in use swaps the control bytes 0x1A, 0x1C and 0x7F: bytes below
// 0x80 are ASCII here, and only the runs of other bytes (with the second byte of each
// double-byte character, which may be below 0x80) go to the codec.
bool DecodeJapanese(QTextCodec* codec, const uint8_t* bytes, size_t count, QString& out)
{
    size_t i = 0;
    while (i < count)
    {
        if (bytes[i] < kFirstNonASCII)
        {
            out.append(QChar(static_cast<ushort>(bytes[i++])));
            continue;
        }
        const size_t start = i;
        // Finds the end of the run without splitting a character. In 0x83 0x5C 0x41 the lead 0x83
        // takes 0x5C along, although that alone would be a backslash, so the codec gets two bytes
        // and 0x41 is then added as "A".
        while (i < count && bytes[i] >= kFirstNonASCII)
        {
            if (IsShiftJISLead(bytes[i]))
            {
                // The codec drops a lead byte cut off at the end without a word: refuse it here.
                if (i + 1 == count)
                    return false;
                ++i;
            }
            ++i;
        }
        if (!DecodeRunWithCodec(codec, bytes + start, i - start, out))
            return false;
    }
    return true;
}

bool DecodeWithCodec(QTextCodec* codec, Encoding encoding, const uint8_t* bytes, size_t count, QString& out)
{
    // The run decoder appends, so out has to start empty.
    out.clear();
    if (IsJapanese(encoding))
        return DecodeJapanese(codec, bytes, count, out);
    return DecodeRunWithCodec(codec, bytes, count, out);
}

// The bytes of one character (one unit, or a surrogate pair) in the encoding;
// false when the encoding cannot hold it.
bool EncodeCharacter(const char16_t* units, size_t unitCount, Encoding encoding, QTextCodec* codec, uint8_t* out,
                     size_t& outCount)
{
    char32_t c = units[0];
    if (unitCount == 2)
        c = QChar::surrogateToUcs4(units[0], units[1]);
    // A surrogate reaches this point alone when it has no partner or when the range given to
    // GetBytes cuts its pair in two.
    const bool loneSurrogate = unitCount == 1 && IsSurrogate(c);
    switch (encoding)
    {
        case kEncodingUTF8:
            // Never CESU-8: a surrogate that is not half of a pair is no character.
            outCount = EncodeUTF8CodePoint(loneSurrogate ? kReplacementCharacter : c, out);
            return true;
        case kEncodingUnicode16:
            // Units are copied in the machine's own byte order, lone surrogates included, and
            // CreateStringFromBytes reads them back the same way. UTF-32 below has a fixed order
            // instead.
            std::memcpy(out, units, unitCount * sizeof(char16_t));
            outCount = unitCount * sizeof(char16_t);
            return true;
        case kEncodingUTF32LE:
            if (loneSurrogate)
                return false;
            // Lowest byte first on any machine: U+1F600 becomes 00 F6 01 00.
            for (size_t k = 0; k < 4; ++k)
                out[k] = static_cast<uint8_t>((c >> (8 * k)) & 0xFF);
            outCount = 4;
            return true;
        default:
        {
            if (IsJapanese(encoding) && c < kFirstNonASCII)
            {
                out[0] = static_cast<uint8_t>(c); // ASCII as it is (see DecodeJapanese)
                outCount = 1;
                return true;
            }
            QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
            const QByteArray bytes = codec->fromUnicode(AsQChars(units), static_cast<int>(unitCount), &state);
            // No output also counts as a failure; otherwise the character would vanish without a
            // loss byte.
            if (state.invalidChars > 0 || bytes.isEmpty() || static_cast<size_t>(bytes.size()) > kMaxBytesPerCharacter)
                return false;
            // Only ASCII may become an ASCII byte, which every reader takes for itself.
            if (c >= kFirstNonASCII && bytes.size() == 1 && static_cast<uint8_t>(bytes[0]) < kFirstNonASCII)
                return false;
            std::memcpy(out, bytes.constData(), static_cast<size_t>(bytes.size()));
            outCount = static_cast<size_t>(bytes.size());
            return true;
        }
    }
}

// QString::compare promises only the sign of its result, while CompareStrings returns exactly -1,
// 0 or 1.
int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

// A null pointer or a zero count gives an empty string, not a null handle.
StringRef CreateString(const char16_t* units, size_t count)
{
    if (units == nullptr || count == 0)
        return Wrap(QString());
    return Wrap(QString(AsQChars(units), static_cast<int>(count)));
}

StringRef CreateStringFromUTF32(const char32_t* chars, size_t count)
{
    QString text;
    text.reserve(static_cast<int>(count));
    for (size_t i = 0; chars != nullptr && i < count; ++i)
    {
        const char32_t c = chars[i];
        if (c < kFirstSupplementary)
            text.append(QChar(static_cast<ushort>(c)));
        else if (c <= kLastScalar)
        {
            text.append(QChar::highSurrogate(c));
            text.append(QChar::lowSurrogate(c));
        }
        else
            text.append(QChar(kReplacementCharacter));
    }
    return Wrap(std::move(text));
}

StringRef CreateStringFromBytes(const uint8_t* bytes, size_t count, Encoding encoding)
{
    // A null pointer counts as no bytes, whatever count says, so the loops and the copy below do
    // not read through it.
    if (bytes == nullptr)
        count = 0;
    QString text;
    switch (encoding)
    {
        case kEncodingUTF8:
            if (!DecodeStrictUTF8(bytes, count, text))
                return nullptr;
            break;
        case kEncodingUnicode16:
            // An odd number of bytes cannot be whole units. This is the only check for this
            // encoding: unpaired surrogates are accepted as they are.
            if (count % sizeof(char16_t) != 0)
                return nullptr;
            text.resize(static_cast<int>(count / sizeof(char16_t)));
            if (count != 0)
                std::memcpy(text.data(), bytes, count);
            break;
        case kEncodingUTF32LE:
        {
            if (count % sizeof(char32_t) != 0)
                return nullptr;
            std::vector<char32_t> chars(count / sizeof(char32_t));
            for (size_t i = 0; i < chars.size(); ++i)
            {
                // Putting the value together from single bytes makes the result independent of the
                // machine's byte order and needs no alignment of the input.
                const uint8_t* p = bytes + i * 4;
                chars[i] = static_cast<char32_t>(p[0]) | (static_cast<char32_t>(p[1]) << 8) |
                           (static_cast<char32_t>(p[2]) << 16) | (static_cast<char32_t>(p[3]) << 24);
                // Stricter than CreateStringFromUTF32, which would keep a surrogate and replace a
                // value that is too large. Checking first means that neither happens to decoded
                // bytes.
                if (chars[i] > kLastScalar || IsSurrogate(chars[i]))
                    return nullptr;
            }
            return CreateStringFromUTF32(chars.data(), chars.size());
        }
        default:
        {
            QTextCodec* codec = CodecFor(encoding);
            if (codec == nullptr || !DecodeWithCodec(codec, encoding, bytes, count, text))
                return nullptr;
            break;
        }
    }
    return Wrap(std::move(text));
}

// The new handle has its own count and text. QString shares the characters until one side changes
// them, so copying is cheap. A null handle gives an empty string.
StringRef CopyString(StringRef string)
{
    return Wrap(string != nullptr ? string->text : QString());
}

StringRef RetainString(StringRef string)
{
    // Relaxed order is enough, since the caller must already hold a reference and nothing is read
    // on the strength of the new count.
    if (string != nullptr)
        string->references.fetch_add(1, std::memory_order_relaxed);
    return string;
}

void ReleaseString(StringRef string)
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes what other threads did before their release visible ahead of
    // the delete.
    if (string != nullptr && string->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete string;
}

size_t GetLength(StringRef string)
{
    return string != nullptr ? static_cast<size_t>(string->text.size()) : 0;
}

char16_t GetCharacterAt(StringRef string, size_t index)
{
    // Unlike GetLength, this needs a handle that is not null and an index below the length.
    return static_cast<char16_t>(string->text.at(static_cast<int>(index)).unicode());
}

void GetCharacters(StringRef string, size_t start, size_t count, char16_t* out)
{
    if (count != 0)
        std::memcpy(out, string->text.constData() + start, count * sizeof(char16_t));
}

std::u16string GetUnits(StringRef string)
{
    if (string == nullptr)
        return std::u16string();
    return std::u16string(reinterpret_cast<const char16_t*>(string->text.constData()),
                          static_cast<size_t>(string->text.size()));
}

void AppendCharacters(StringRef string, const char16_t* units, size_t count)
{
    if (units != nullptr && count != 0)
        string->text.append(AsQChars(units), static_cast<int>(count));
}

size_t GetBytes(StringRef string, size_t start, size_t count, Encoding encoding, uint8_t lossByte, uint8_t* buffer,
                size_t maxBytes, size_t* usedBytes)
{
    size_t used = 0;
    size_t converted = 0;
    QTextCodec* codec = CodecFor(encoding);
    // Tells a codec that is really missing from the three Unicode encodings, for which CodecFor
    // returns null on purpose.
    if (string == nullptr || !IsEncodingSupported(encoding) ||
        (codec == nullptr && encoding != kEncodingUTF8 && encoding != kEncodingUnicode16 &&
         encoding != kEncodingUTF32LE))
    {
        if (usedBytes != nullptr)
            *usedBytes = 0;
        return 0;
    }
    // start and count are not clamped here: the caller keeps the whole range inside the string.
    const char16_t* units = reinterpret_cast<const char16_t*>(string->text.constData()) + start;
    while (converted < count)
    {
        size_t unitCount = 1;
        // The partner must lie inside the range too. With a count of 1 on the first half of a
        // pair, that half is treated as a lone surrogate.
        if (converted + 1 < count && IsHighSurrogate(units[converted]) && IsLowSurrogate(units[converted + 1]))
            unitCount = 2;
        uint8_t bytes[kMaxBytesPerCharacter];
        size_t byteCount = 0;
        if (!EncodeCharacter(units + converted, unitCount, encoding, codec, bytes, byteCount))
        {
            // A surrogate pair that does not fit also costs a single loss byte, yet converted
            // still moves on by both units.
            bytes[0] = lossByte;
            byteCount = 1;
        }
        if (buffer != nullptr)
        {
            // used never exceeds maxBytes here, so the subtraction cannot wrap. With maxBytes 4,
            // "aé€" in UTF-8 takes 1 + 2 bytes; the 3 bytes of the euro sign do not fit in the 1
            // left, so used is 3 and 2 units are returned.
            if (byteCount > maxBytes - used)
                break;
            std::memcpy(buffer + used, bytes, byteCount);
        }
        used += byteCount;
        converted += unitCount;
    }
    if (usedBytes != nullptr)
        *usedBytes = used;
    return converted;
}

int CompareStrings(StringRef left, StringRef right, bool ignoreCase)
{
    // Null handles compare as empty text, so null equals an empty string and comes before any
    // other.
    const QString empty;
    const QString& a = left != nullptr ? left->text : empty;
    const QString& b = right != nullptr ? right->text : empty;
    return Sign(QString::compare(a, b, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive));
}

void UppercaseString(StringRef string)
{
    // The handle stays the same but the length may not: "ß" becomes "SS". Lengths and positions
    // taken earlier no longer hold. The handle must not be null, as in the two functions below.
    string->text = string->text.toUpper();
}

void LowercaseString(StringRef string)
{
    string->text = string->text.toLower();
}

void NormalizeStringC(StringRef string)
{
    string->text = string->text.normalized(QString::NormalizationForm_C);
}

} // namespace Platform
