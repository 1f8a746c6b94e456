/*
 * Converts texts between wide code points and UTF-16. ToQString splits characters above U+FFFF
 * into surrogate pairs and ForEachCodePoint joins such pairs for FromQString; the list functions
 * apply these two to each element. The resource path is put together from the id's name or,
 * failing that, its number.
 */
#include "Gui/Drawing/QtStringBridge.h"

#include "Utils/KelStringList.h"
#include "Utils/ResId.h"

#include <cwchar>
#include <string>

namespace {

const char32_t kReplacementCharacter = 0xFFFD;
const char32_t kLastCodePoint = 0x10FFFF;
const char32_t kFirstSupplementary = 0x10000;

bool IsScalarValue(char32_t c)
{
    return c <= kLastCodePoint && !(c >= 0xD800 && c <= 0xDFFF);
}

// Reads code points from UTF-16 units up to the first NUL, pairing surrogates and
// replacing lone ones.
template <typename Visit>
void ForEachCodePoint(const QString& text, Visit visit)
{
    const int length = text.size();
    for (int i = 0; i < length; ++i)
    {
        const QChar unit = text.at(i);
        if (unit.isNull())
            return;
        if (unit.isHighSurrogate() && i + 1 < length && text.at(i + 1).isLowSurrogate())
        {
            visit(QChar::surrogateToUcs4(unit, text.at(i + 1)));
            // Steps over the low half just used; otherwise it would be visited again as a lone
            // surrogate.
            ++i;
        }
        else
            visit(unit.isSurrogate() ? kReplacementCharacter : char32_t(unit.unicode()));
    }
}

} // namespace

QString ToQString(const Kel::String& text)
{
    QString out;
    // Only a starting size: a character above U+FFFF takes two units, and the string then grows as
    // needed.
    out.reserve(static_cast<int>(text.GetLength()));
    for (const wchar_t* p = text.c_str(); *p; ++p)
    {
        // The unsigned type turns a negative wchar_t into a huge value, which then fails the upper
        // bound in IsScalarValue.
        char32_t c = static_cast<char32_t>(*p);
        if (!IsScalarValue(c))
            c = kReplacementCharacter;
        if (c >= kFirstSupplementary)
        {
            // The high half has to come first: U+1F600 becomes D83D, DE00.
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        }
        else
            out.append(QChar(static_cast<char16_t>(c)));
    }
    return out;
}

Kel::String FromQString(const QString& text)
{
    std::wstring out;
    out.reserve(static_cast<size_t>(text.size()));
    ForEachCodePoint(text, [&](char32_t c) { out.push_back(static_cast<wchar_t>(c)); });
    return Kel::String(out.c_str(), static_cast<ptrdiff_t>(out.size()));
}

QChar ToQChar(wchar_t code)
{
    // Code 0x41 stays 0x41, while 0x1F600 gives 0xF600.
    return QChar(static_cast<char16_t>(static_cast<uint32_t>(code) & 0xFFFF));
}

wchar_t FromQChar(QChar c)
{
    return c.isSurrogate() ? static_cast<wchar_t>(kReplacementCharacter) : static_cast<wchar_t>(c.unicode());
}

bool IsEqualToQString(const Kel::String& text, const QString& qtText)
{
    return std::wcscmp(text.c_str(), FromQString(qtText).c_str()) == 0;
}

void ToQStringList(const Kel::StringList& list, QStringList& out)
{
    out.clear();
    for (size_t i = 0; i < list.GetCount(); ++i)
        out.append(ToQString(list.GetAt(i)));
}

void FromQStringList(const QStringList& list, Kel::StringList& out)
{
    out.Clear();
    for (const QString& text : list)
        out.Append(FromQString(text));
}

QString GetQtResourcePath(const ResId& id, bool inBitmapsFolder)
{
    const Kel::String name = id.GetName();
    QString path = QStringLiteral(":/");
    if (inBitmapsFolder)
        path += QStringLiteral("bitmaps/");
    // An unnamed resource with id 12 gives ":/12", or ":/bitmaps/12" with the bitmaps folder.
    path += name.IsEmpty() ? QString::number(id.GetId()) : ToQString(name);
    return path;
}
