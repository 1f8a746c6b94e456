#include "Utils/TreeNodeTextTokenizer.h"

#include "Utils/ErrorReporting.h"
#include "Utils/TreeNodeSource.h"

#include <cwctype>
#include <string>

namespace {

const int kEndOfInput = -1;
const int kLineFeed = 10;
const int kCarriageReturn = 13;
const int kQuote = '"';
// How much of the current token an error message quotes.
const size_t kQuotedTokenLength = 50;
const int kWindows1252 = 0;
const int kByteValues = 256;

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

bool IsNameChar(int c)
{
    if (c < 0)
        return false;
    return std::iswalnum(static_cast<wint_t>(c)) || c == '-' || c == '.' || c == '/' || c == '\\' || c == '_' ||
           c == '~';
}

bool IsSpaceChar(int c)
{
    return c >= 0 && std::iswspace(static_cast<wint_t>(c));
}

} // namespace

TreeNodeTextTokenizer::TreeNodeTextTokenizer(TreeNodeSource& source, bool unicode, bool bigEndian, bool wideUnits) :
    m_Source(source),
    m_Kind(TREE_TOKEN_END),
    m_PushedBack(false),
    m_Failed(false),
    m_Line(0),
    m_Unicode(unicode),
    m_BigEndian(bigEndian),
    m_WideUnits(wideUnits)
{
}

int TreeNodeTextTokenizer::ReadChar()
{
    if (m_Source.AtEnd())
        return kEndOfInput;
    if (!m_Unicode)
    {
        unsigned char byte = 0;
        if (!m_Source.Read(&byte, 1))
            return kEndOfInput;
        return Windows1252Table()[byte];
    }
    if (m_WideUnits)
    {
        uint32_t unit = 0;
        if (!m_Source.Read(&unit, sizeof unit))
            return kEndOfInput;
        return static_cast<int>(unit & 0xFFFF);
    }
    unsigned char bytes[2] = {0, 0};
    if (!m_Source.Read(bytes, sizeof bytes))
        return kEndOfInput;
    return m_BigEndian ? (bytes[0] << 8) | bytes[1] : (bytes[1] << 8) | bytes[0];
}

void TreeNodeTextTokenizer::UnreadChar(int c)
{
    if (c == kEndOfInput)
        return;
    int width = !m_Unicode ? 1 : (m_WideUnits ? 4 : 2);
    m_Source.Skip(-width);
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
        if (IsNameChar(c))
        {
            Append(c);
            int next = ReadChar();
            while (IsNameChar(next))
            {
                Append(next);
                next = ReadChar();
            }
            UnreadChar(next);
            return m_Kind = TREE_TOKEN_LABEL;
        }
        if (IsSpaceChar(c))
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
