/*
 * Keeps a font as one counted pointer to a GuiFontImp record, null for the null font. Most getters
 * go through two templates: Field reads what the description fixed, MeasuredField has the record
 * measured first. Copying, assigning and destroying adjust the record's count. The static
 * functions need no font object: they work on Qt's family matching, its substitution table and the
 * anti-aliasing mode.
 */
#include "Gui/Drawing/GuiFont.h"

#include "Gui/Drawing/GuiFontImp.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>

namespace {

const wchar_t kUnavailableFamilyReplacement[] = L"Times New Roman";
// Qt tries substitutes in list order when the family they stand in for is missing.
const char* const kDefaultSubstitutes[] = {"Times", "Times Roman", "TimesRoman", "TimesNewRoman"};

GuiFontDesc Describe(const Kel::String& family, int size, int angle, bool bold, bool italic, bool underline, int extra)
{
    GuiFontDesc description;
    description.m_FamilyName = family;
    description.m_Size = size;
    description.m_Angle = angle;
    description.m_Bold = bold;
    description.m_Italic = italic;
    description.m_Underline = underline;
    description.m_Extra = extra;
    return description;
}

// A request as the family matching sees it: no size, weight or slant of its own.
QFont Request(const Kel::String& family)
{
    // Size and weight -1 leave both to Qt's defaults, so the match turns on the family name.
    return QFont(ToQString(family), -1, -1, false);
}

} // namespace

template <typename T>
T GuiFont::Field(T GuiFontImp::*field) const
{
    // T() is zero, false, a null pointer or an empty string, so the getters built on this need no
    // null test of their own.
    return m_Imp ? m_Imp->*field : T();
}

template <typename T>
T GuiFont::MeasuredField(T GuiFontImp::*field) const
{
    // A metrics field may not be filled before ComputeMetrics has run, so its getter must come
    // through here and not through Field.
    if (m_Imp)
        m_Imp->ComputeMetrics();
    return Field(field);
}

GuiFont::GuiFont() : m_Imp(nullptr)
{
}

GuiFont::GuiFont(const Kel::String& family, int size, int angle, bool bold, bool italic, bool underline, int extra) :
    GuiFont(Describe(family, size, angle, bold, italic, underline, extra))
{
}

// No AddRef follows the new: the destructor's Release answers the creation itself.
GuiFont::GuiFont(const GuiFontDesc& description) : m_Imp(new GuiFontImp(description))
{
}

GuiFont::GuiFont(const FontHandle& handle) : m_Imp(handle.GetQFont() ? new GuiFontImp(*handle.GetQFont()) : nullptr)
{
}

GuiFont::GuiFont(const GuiFont& other) : m_Imp(other.m_Imp)
{
    if (m_Imp)
        m_Imp->AddRef();
}

GuiFont& GuiFont::operator=(const GuiFont& other)
{
    // Because of this early return, assigning GuiFont() does not clear a font or give up its
    // record.
    if (!other.m_Imp)
        return *this;
    // Taken before the old reference is given up: on self-assignment with a count of 1, releasing
    // first would drop the last reference to the record being kept.
    other.m_Imp->AddRef();
    if (m_Imp)
        m_Imp->Release();
    m_Imp = other.m_Imp;
    return *this;
}

GuiFont::~GuiFont()
{
    if (m_Imp)
        m_Imp->Release();
}

Kel::String GuiFont::GetFamilyName() const
{
    return Field(&GuiFontImp::m_FamilyName);
}

int GuiFont::GetSize() const
{
    return Field(&GuiFontImp::m_Size);
}

int GuiFont::GetAngle() const
{
    return Field(&GuiFontImp::m_Angle);
}

int GuiFont::GetExtra() const
{
    return Field(&GuiFontImp::m_Extra);
}

bool GuiFont::IsUnderline() const
{
    return Field(&GuiFontImp::m_Underline);
}

bool GuiFont::IsBold() const
{
    return Field(&GuiFontImp::m_Bold);
}

bool GuiFont::IsItalic() const
{
    return Field(&GuiFontImp::m_Italic);
}

uint64_t GuiFont::GetRefCount() const
{
    return Field(&GuiFontImp::m_RefCount);
}

QFont* GuiFont::GetQFont() const
{
    return Field(&GuiFontImp::m_QFont);
}

FontHandle GuiFont::GetFontHandle() const
{
    if (!m_Imp)
        return FontHandle();
    return FontHandle(FontHandleCell(m_Imp->m_QFont, false));
}

int GuiFont::GetAscent() const
{
    return MeasuredField(&GuiFontImp::m_Ascent);
}

int GuiFont::GetDescent() const
{
    return MeasuredField(&GuiFontImp::m_Descent);
}

int GuiFont::GetLeading() const
{
    return MeasuredField(&GuiFontImp::m_Leading);
}

int GuiFont::GetAverageCharWidth() const
{
    return MeasuredField(&GuiFontImp::m_AverageCharWidth);
}

Kel::String GuiFont::GetActualFamilyName() const
{
    return MeasuredField(&GuiFontImp::m_ActualFamilyName);
}

Kel::String GuiFont::GetLocalisedFamilyName() const
{
    return m_Imp ? m_Imp->GetLocalisedFamilyName() : Kel::String();
}

uint32_t GuiFont::Hash() const
{
    if (!m_Imp)
        return 0;
    // The hash takes in the matched family, which is known only after measuring.
    m_Imp->ComputeMetrics();
    return m_Imp->Hash();
}

bool GuiFont::operator==(const GuiFont& other) const
{
    if (m_Imp == other.m_Imp)
        return true;
    if (!m_Imp || !other.m_Imp)
        return false;
    const GuiFontImp& a = *m_Imp;
    const GuiFontImp& b = *other.m_Imp;
    // The requested family counts, not the matched one: two requests that Qt resolves to the same
    // installed family still make unequal fonts.
    return a.m_Angle == b.m_Angle && a.m_FamilyName == b.m_FamilyName && a.m_Size == b.m_Size &&
           a.m_Extra == b.m_Extra && a.m_Underline == b.m_Underline && a.m_Bold == b.m_Bold && a.m_Italic == b.m_Italic;
}

Kel::String GuiFont::ResolveFamilyName(const Kel::String& family)
{
    const QString requested = ToQString(family);
    const QString resolved = QFontInfo(Request(family)).family();
    const QFont applicationFont = QApplication::font();
    // With "Arial" as the application font, a request for an unknown family that resolves to
    // "Arial" counts as a fallback, while a request for "Arial" itself is a true match and is
    // returned.
    const bool fellBack = (resolved == applicationFont.family() && requested != applicationFont.family()) ||
                          (resolved == applicationFont.defaultFamily() && requested != applicationFont.defaultFamily());
    return fellBack ? Kel::String(kUnavailableFamilyReplacement) : FromQString(resolved);
}

bool GuiFont::IsFontInstalled(const Kel::String& family, const Kel::String& style)
{
    QFont font = Request(family);
    if (!style.IsEmpty())
        font.setStyleName(ToQString(style));
    const QFontInfo info(font);
    // Qt always offers some match, so installed means that the match carries the requested names.
    // The style is compared only when one was given, since Qt picks one by itself otherwise.
    return info.family() == font.family() && (style.IsEmpty() || info.styleName() == font.styleName());
}

void GuiFont::InsertSubstitutions(const Kel::String& family, const Kel::StringList& substitutes)
{
    QStringList list;
    ToQStringList(substitutes, list);
    // Qt adds these to the substitutes the family already has; earlier ones stay.
    QFont::insertSubstitutions(ToQString(family), list);
}

void GuiFont::InstallDefaultSubstitutions()
{
    QStringList list;
    for (const char* name : kDefaultSubstitutes)
        list << QLatin1String(name);
    QFont::insertSubstitutions(QString::fromWCharArray(kUnavailableFamilyReplacement), list);
}

void GuiFont::UseNoAntialiasing()
{
    // The mode is one setting shared by the three functions here, so the last call decides for
    // fonts built afterwards.
    GuiFontImp::SetAntialiasingMode(GuiFontImp::ANTIALIAS_NONE);
}

void GuiFont::UsePreferredAntialiasing()
{
    GuiFontImp::SetAntialiasingMode(GuiFontImp::ANTIALIAS_PREFERRED);
}

void GuiFont::UseDefaultAntialiasing()
{
    GuiFontImp::SetAntialiasingMode(GuiFontImp::ANTIALIAS_DEFAULT);
}
