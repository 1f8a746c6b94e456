#include "Utils/TreeNodeTextTokenizer.h"

#include "Utils/ErrorReporting.h"
#include "Utils/TreeNodeSource.h"

#include <cwctype>
#include <locale.h>
#include <string>
#include <wctype.h>

namespace {

const int kEndOfInput = -1;
const int kLineFeed = 10;
const int kCarriageReturn = 13;
const int kQuote = '"';
// How much of the current token an error message quotes.
const size_t kQuotedTokenLength = 50;
const int kWindows1252 = 0;
const int kByteValues = 256;

const char32_t kLastScalar = 0x10FFFF;
const int kHighSurrogateFirst = 0xD800;
const int kLowSurrogateFirst = 0xDC00;
const int kLowSurrogateLast = 0xDFFF;
const int kFirstSupplementary = 0x10000;
const int kUnreadable = '?';
const char kClassLocale[] = "C.UTF-8";

// The locale whose classes the text form uses; null when the system lacks it (then
// the process's own locale classifies).
locale_t ClassLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, kClassLocale, static_cast<locale_t>(nullptr));
    return locale;
}

// The Windows-1252 character of each byte (0 where it has none), made once.
const wchar_t* Windows1252Table()
{
    static wchar_t table[kByteValues] = {};
    static bool made = [] {
        for (int b = 1; b < kByteValues; ++b)
        {
            char bytes[2] = {static_cast<char>(b), 0};
            Kel::String decoded(bytes, kWindows1252);
            table[b] = decoded.IsEmpty() ? 0 : decoded[0];
        }
        return true;
    }();
    (void)made;
    return table;
}

} // namespace

bool IsTreeNodeNameChar(int c)
{
    if (c < 0)
        return false;
    if (c == '-' || c == '.' || c == '/' || c == '\\' || c == '_' || c == '~')
        return true;
    const locale_t locale = ClassLocale();
    return locale ? ::iswalnum_l(static_cast<wint_t>(c), locale) : std::iswalnum(static_cast<wint_t>(c));
}

bool IsTreeNodeSpaceChar(int c)
{
    if (c < 0)
        return false;
    const locale_t locale = ClassLocale();
    return locale ? ::iswspace_l(static_cast<wint_t>(c), locale) : std::iswspace(static_cast<wint_t>(c));
}

wchar_t TreeNodeWindows1252Char(uint8_t byte)
{
    return Windows1252Table()[byte];
}

TreeNodeTextTokenizer::TreeNodeTextTokenizer(TreeNodeSource& source, bool unicode, bool bigEndian, bool wideUnits) :
    m_Source(source),
    m_Kind(TREE_TOKEN_END),
    m_PushedBack(false),
    m_Failed(false),
    m_Line(0),
    m_Unicode(unicode),
    m_BigEndian(bigEndian),
    m_WideUnits(wideUnits),
    m_LastWidth(0)
{
}

int TreeNodeTextTokenizer::ReadChar()
{
    m_LastWidth = 0;
    if (m_Source.AtEnd())
        return kEndOfInput;
    if (!m_Unicode)
    {
        unsigned char byte = 0;
        if (!m_Source.Read(&byte, 1))
            return kEndOfInput;
        m_LastWidth = 1;
        return Windows1252Table()[byte];
    }
    if (m_WideUnits)
    {
        uint32_t unit = 0;
        if (!m_Source.Read(&unit, sizeof unit))
            return kEndOfInput;
        m_LastWidth = sizeof unit;
        return unit <= kLastScalar ? static_cast<int>(unit) : kUnreadable;
    }
    const int unit = ReadUnit();
    if (unit < kHighSurrogateFirst || unit >= kLowSurrogateFirst)
        return unit;
    // A high surrogate: joined with a low one after it, else it stands alone.
    const int width = m_LastWidth;
    const int low = ReadUnit();
    if (low >= kLowSurrogateFirst && low <= kLowSurrogateLast)
    {
        m_LastWidth += width;
        return kFirstSupplementary + ((unit - kHighSurrogateFirst) << 10) + (low - kLowSurrogateFirst);
    }
    if (low != kEndOfInput)
    {
        m_Source.Skip(-m_LastWidth);
        m_LastWidth = 0;
    }
    // Its width, and an odd last byte read after it when the input ended there, so that
    // pushing it back returns to the high surrogate.
    m_LastWidth += width;
    return unit;
}

int TreeNodeTextTokenizer::ReadUnit()
{
    // Byte by byte, so that an odd last byte ends the input without being half of a unit.
    unsigned char bytes[2] = {0, 0};
    m_LastWidth = 0;
    for (unsigned char& byte : bytes)
    {
        if (m_Source.AtEnd() || !m_Source.Read(&byte, 1))
            return kEndOfInput;
        ++m_LastWidth;
    }
    return m_BigEndian ? (bytes[0] << 8) | bytes[1] : (bytes[1] << 8) | bytes[0];
}

void TreeNodeTextTokenizer::UnreadChar(int c)
{
    if (c == kEndOfInput)
        return;
    m_Source.Skip(-m_LastWidth);
}

void TreeNodeTextTokenizer::Append(int c)
{
    uint32_t unit = static_cast<uint32_t>(c);
    m_Text.Append(&unit, sizeof unit);
}

Kel::String TreeNodeTextTokenizer::GetTokenText() const
{
    return Kel::String(reinterpret_cast<const wchar_t*>(m_Text.GetData()),
                       static_cast<ptrdiff_t>(m_Text.GetLength() / sizeof(uint32_t)));
}

TreeNodeToken TreeNodeTextTokenizer::NextToken()
{
    if (m_PushedBack)
    {
        m_PushedBack = false;
        return m_Kind;
    }
    m_Text.Clear();
    m_Kind = TREE_TOKEN_ERROR;
    int previous = kEndOfInput;
    for (;;)
    {
        if (m_Failed)
            return m_Kind = TREE_TOKEN_ERROR;
        int c = ReadChar();
        if (c == kLineFeed || (previous == kCarriageReturn && c != kLineFeed))
            ++m_Line;
        previous = c;
        if (c == kEndOfInput)
            return m_Kind = TREE_TOKEN_END;
        if (c == '{' || c == '}')
        {
            Append(c);
            return m_Kind = c == '{' ? TREE_TOKEN_OPEN_BRACE : TREE_TOKEN_CLOSE_BRACE;
        }
        if (c == kQuote)
        {
            for (;;)
            {
                int q = ReadChar();
                if (q == kEndOfInput)
                {
                    ReportError(L"Unexpected EOF in text string");
                    return m_Kind = TREE_TOKEN_ERROR;
                }
                if (q == kQuote)
                {
                    int next = ReadChar();
                    if (next == kQuote)
                    {
                        Append(kQuote);
                        continue;
                    }
                    UnreadChar(next);
                    return m_Kind = TREE_TOKEN_TEXT;
                }
                Append(q);
            }
        }
        if (IsTreeNodeNameChar(c))
        {
            Append(c);
            int next = ReadChar();
            while (IsTreeNodeNameChar(next))
            {
                Append(next);
                next = ReadChar();
            }
            UnreadChar(next);
            return m_Kind = TREE_TOKEN_LABEL;
        }
        if (IsTreeNodeSpaceChar(c))
            continue;
        ReportError(L"Expected ~ _ or alpha numeric character");
        return m_Kind = TREE_TOKEN_ERROR;
    }
}

void TreeNodeTextTokenizer::ReportError(const Kel::String& message)
{
    m_Failed = true;
    Kel::String token = GetTokenText().SubString(0, kQuotedTokenLength);
    Kel::String line = Kel::String::FromUInt(m_Line);
    Kel::String text;
    if (!m_Source.GetName().IsEmpty())
        text = message + L" in file " + m_Source.GetName() + L" line " + line + L" - current text " + token;
    else
        text = message + L" at line " + line + L" - current text " + token;
    DebugLog(text);
}
