/*
 * Answers questions about installed font families and styles, and splits or completes face names.
 * Qt's lists are read into function-local statics on first use and kept, so most answers reflect
 * the fonts present at that moment; IsFamilyInstalled and GetPointSizes ask Qt afresh. Name
 * translation is a binary search in copies sorted by the column searched. As both columns of an
 * entry hold the same text, a translation currently returns the name it was given. The caches have
 * no locking.
 */
#include "Gui/Drawing/GuiFontDatabase.h"

#include "Gui/Drawing/FontNameTable.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Utils/KelStringList.h"
#include "Utils/StringConversions.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <algorithm>
#include <iterator>
#include <map>

namespace {

// The notation program's own music fonts.
const wchar_t* const kMusicFonts[] = {
    L"Tembrel Std",
    L"Tembrel Special Std",
    L"Tembrel Percussion Std",
    L"Tembrel Note Names Std",
    L"Tembrel Special Extra Std",
    L"Tembrel Ornaments Std",
    L"Ferrand Std",
    L"Ferrand Special Std",
    L"Ferrand2 Std",
    L"Ferrand2 Special Std",
    L"Ferrand2 Percussion Std",
    L"Brisco Std",
    L"Brisco Special Std",
    L"Brisco Percussion Std",
    L"Valdane Std",
    L"Valdane Special Std",
    L"Gorrick",
    L"Gorrick Special",
};
// Lets a music font be recognised by its name without this ending.
const wchar_t kStdSuffix[] = L" Std";
// Face names of these families are never rewritten to an installed family that begins
// them (a "Ferrand2 Std" face is not a "Ferrand" one).
const char* const kMusicFamilyPrefixes[] = {"Tembrel", "Ferrand", "Brisco", "Valdane"};

// A style ending, with its leading space, and the flags it stands for.
struct StyleSuffix
{
    const wchar_t* m_Text;
    bool m_Bold;
    bool m_Italic;
};
// Longest first: " Bold Italic" also ends in " Italic".
const StyleSuffix kStyleSuffixes[] = {
    {L" Bold Italic", true, true},
    {L" Bold", true, false},
    {L" Italic", false, true},
};

using NameColumn = Kel::String GuiFontName::*;
using FontNames = std::vector<GuiFontName>;

bool EndsWith(const Kel::String& text, const Kel::String& suffix)
{
    // The length test comes first, so the start position cannot go below zero for a text shorter
    // than the suffix.
    return text.GetLength() >= suffix.GetLength() && text.SubString(text.GetLength() - suffix.GetLength()) == suffix;
}

bool BeginsWith(const Kel::String& text, const Kel::String& prefix)
{
    return text.GetLength() >= prefix.GetLength() && text.SubString(0, prefix.GetLength()) == prefix;
}

// Sorting and searching must both use this order; a lower bound taken with another comparison
// could miss entries.
bool IsLess(const Kel::String& left, const Kel::String& right)
{
    return CompareText(left.c_str(), right.c_str()) < 0;
}

FontNames SortedBy(FontNames names, NameColumn column)
{
    // The list arrives by value, so the cache it was copied from keeps Qt's order. Names that
    // compare equal stay in that order too.
    std::stable_sort(names.begin(), names.end(),
                     [column](const GuiFontName& a, const GuiFontName& b) { return IsLess(a.*column, b.*column); });
    return names;
}

// The other column of the entry whose column "from" is exactly the name, found by lower
// bound in a list sorted by that column; the name itself when there is none.
Kel::String Translate(const FontNames& sorted, NameColumn from, NameColumn to, const Kel::String& name)
{
    if (name.IsEmpty())
        return name;
    const auto found = std::lower_bound(
        sorted.begin(), sorted.end(), name,
        [from](const GuiFontName& entry, const Kel::String& value) { return IsLess(entry.*from, value); });
    // The lower bound is the first entry not less than the name, which may be a different name or
    // the end, so equality has to be checked before the other column is used.
    return found != sorted.end() && (*found).*from == name ? (*found).*to : name;
}

// Both columns equal: no font source here localises names.
GuiFontName UnlocalisedName(const QString& name)
{
    const Kel::String text = FromQString(name);
    return GuiFontName{text, text};
}

QStringList& InstalledFamiliesSorted()
{
    static QStringList families;
    // An empty list means not yet filled; if Qt reports no families, the next call asks again. The
    // sort uses QString's own order, which the lower bound in FindFamilyInSortedList depends on.
    if (families.isEmpty())
    {
        families = QFontDatabase().families();
        std::sort(families.begin(), families.end());
    }
    return families;
}

const FontNames& FamilyCache()
{
    static FontNames families;
    if (families.empty())
        for (const QString& family : QFontDatabase().families())
            families.push_back(UnlocalisedName(family));
    return families;
}

const FontNames& FamiliesSortedBy(NameColumn column)
{
    // The first call makes both lists, whichever column it asks for, and they are not rebuilt
    // later.
    static const FontNames byName = SortedBy(FamilyCache(), &GuiFontName::m_Name);
    static const FontNames byLocalisedName = SortedBy(FamilyCache(), &GuiFontName::m_LocalisedName);
    return column == &GuiFontName::m_Name ? byName : byLocalisedName;
}

// The styles of the family Qt resolves the given one to (a family that is not
// installed takes its substitute's), made once per family.
const FontNames& StyleCache(const Kel::String& family)
{
    static std::map<Kel::String, FontNames> cache;
    const auto cached = cache.find(family);
    if (cached != cache.end())
        return cached->second;
    // The entry is made before Qt is asked, so a family without styles is remembered as an empty
    // list and not looked up again. References into a std::map survive later insertions, so lists
    // returned earlier stay valid.
    FontNames& styles = cache[family];
    const QString resolved = QFontInfo(QFont(ToQString(family), -1, -1, false)).family();
    if (!resolved.isEmpty())
        for (const QString& style : QFontDatabase().styles(resolved))
            if (!style.isEmpty())
                styles.push_back(UnlocalisedName(style));
    return styles;
}

const FontNames& StylesSortedBy(const Kel::String& family, NameColumn column)
{
    static std::map<Kel::String, FontNames> byName;
    static std::map<Kel::String, FontNames> byLocalisedName;
    // One map per column, because a list sorted by one column cannot be searched by the other.
    std::map<Kel::String, FontNames>& cache = column == &GuiFontName::m_Name ? byName : byLocalisedName;
    const auto cached = cache.find(family);
    if (cached != cache.end())
        return cached->second;
    return cache[family] = SortedBy(StyleCache(family), column);
}

} // namespace

bool GuiFontDatabase::IsFamilyInstalled(const Kel::String& family)
{
    return QFontDatabase().families().contains(ToQString(family), Qt::CaseSensitive);
}

bool GuiFontDatabase::IsMusicFont(const Kel::String& family)
{
    // "Tembrel" matches through "Tembrel Std", and "Gorrick" matches as it stands. "Gorrick Std"
    // does not match, since the ending is only added, never removed.
    const Kel::String withSuffix = family + kStdSuffix;
    for (const wchar_t* entry : kMusicFonts)
        if (family == entry || withSuffix == entry)
            return true;
    return false;
}

int GuiFontDatabase::GetFontKind(const Kel::String& family)
{
    // A name outside the music list, the empty one included, counts as text.
    return IsMusicFont(family) ? FONT_KIND_MUSIC : FONT_KIND_TEXT;
}

Kel::String GuiFontDatabase::FindInstalledFamily(const Kel::String& name)
{
    const QStringList& families = InstalledFamiliesSorted();
    const QString text = ToQString(name);
    for (const char* prefix : kMusicFamilyPrefixes)
        if (text.startsWith(QLatin1String(prefix)))
            return name;
    const QString found = FindFamilyInSortedList(families, text);
    // Getting the name back unchanged means either an exact match or no match; callers cannot tell
    // the two apart.
    return found == text ? name : FromQString(found);
}

QString GuiFontDatabase::FindFamilyInSortedList(const QStringList& sortedFamilies, const QString& name)
{
    // A family that begins the name sorts before it, so the search need only go backwards. With
    // "Arial", "Arial Black" and "Arial Narrow" installed, "Arial Bold" lands on "Arial Narrow";
    // "Arial Black" is passed over and "Arial" is returned.
    const auto position = std::lower_bound(sortedFamilies.begin(), sortedFamilies.end(), name);
    if (position != sortedFamilies.end() && *position == name)
        return name;
    // Back over the families that share the name's first word: the nearest one that
    // begins the name is the longest such family.
    for (auto entry = position; entry != sortedFamilies.begin();)
    {
        --entry;
        // Characters are compared, not whole words, which lets "Arial-Bold" find "Arial".
        if (name.startsWith(*entry))
            return *entry;
        // An entry whose first word does not begin the name ends the walk, so it does not run
        // through the whole list.
        if (!name.startsWith(entry->section(QLatin1Char(' '), 0, 0)))
            break;
    }
    return name;
}

void GuiFontDatabase::SplitFamilyAndStyle(const Kel::String& name, Kel::String& family, Kel::String& style)
{
    const Kel::String faceName = name; // family or style may be the name itself
    family = faceName;
    style = Kel::String();
    const Kel::String found = FindInstalledFamily(faceName);
    // Without a shorter installed family, the whole name stays the family and the style stays
    // empty.
    if (found == faceName || found.GetLength() >= faceName.GetLength() || !BeginsWith(faceName, found))
        return;
    // "Arial Narrow Bold" with "Arial Narrow" found leaves " Bold", trimmed to "Bold". Trimming
    // comes before the hyphen test so that a hyphen after a space is seen as well; one hyphen is
    // removed.
    style = faceName.SubString(found.GetLength()).Trim();
    if (!style.IsEmpty() && style[0] == L'-')
        style = style.SubString(1);
    family = found;
}

void GuiFontDatabase::GetPointSizes(const Kel::String& family, Kel::StringList& sizes)
{
    sizes.Clear();
    // The empty style asks for sizes without naming a particular style.
    for (int size : QFontDatabase().pointSizes(ToQString(family), QString()))
        sizes.Append(Kel::String::FromInt(size));
}

void GuiFontDatabase::GetFamilies(std::vector<GuiFontName>& families)
{
    families = FamilyCache();
}

void GuiFontDatabase::GetStyles(const Kel::String& family, std::vector<GuiFontName>& styles)
{
    // An empty family leaves the caller's list as it was, rather than clearing it.
    if (!family.IsEmpty())
        styles = StyleCache(family);
}

Kel::String GuiFontDatabase::GetLocalisedFamilyName(const Kel::String& family)
{
    return Translate(FamiliesSortedBy(&GuiFontName::m_Name), &GuiFontName::m_Name, &GuiFontName::m_LocalisedName,
                     family);
}

Kel::String GuiFontDatabase::GetFamilyFromLocalisedName(const Kel::String& localisedFamily)
{
    return Translate(FamiliesSortedBy(&GuiFontName::m_LocalisedName), &GuiFontName::m_LocalisedName,
                     &GuiFontName::m_Name, localisedFamily);
}

Kel::String GuiFontDatabase::GetLocalisedStyleName(const Kel::String& family, const Kel::String& style)
{
    // The sort column and the column searched must be the same here, or the binary search would
    // run over an unsorted list.
    return Translate(StylesSortedBy(family, &GuiFontName::m_Name), &GuiFontName::m_Name, &GuiFontName::m_LocalisedName,
                     style);
}

Kel::String GuiFontDatabase::GetStyleFromLocalisedName(const Kel::String& family, const Kel::String& localisedStyle)
{
    return Translate(StylesSortedBy(family, &GuiFontName::m_LocalisedName), &GuiFontName::m_LocalisedName,
                     &GuiFontName::m_Name, localisedStyle);
}

Kel::String GuiFontDatabase::GetFullFontName(const Kel::String& family, const Kel::String& style, bool& bold,
                                             bool& italic)
{
    // Both flags keep the caller's values on this path.
    if (style.IsEmpty())
        return family;
    Kel::String faceStyle = style;
    for (const StyleSuffix& suffix : kStyleSuffixes)
    {
        const Kel::String text(suffix.m_Text);
        // Strictly longer, so that something remains to name the face: "Condensed Bold" becomes
        // "Condensed" with bold set, while plain "Bold" has no leading space and is looked up as a
        // style.
        if (faceStyle.GetLength() > text.GetLength() && EndsWith(faceStyle, text))
        {
            // Flags are only switched on, so the caller must set them beforehand. They stay on
            // even if the family is returned below.
            bold = bold || suffix.m_Bold;
            italic = italic || suffix.m_Italic;
            faceStyle = faceStyle.SubString(0, faceStyle.GetLength() - text.GetLength());
            // One ending is enough: going on after " Bold Italic" could strip a second one from
            // what is left.
            break;
        }
    }
    QFont font(ToQString(family), -1, -1, false);
    font.setStyleName(ToQString(faceStyle));
    // The full name is read from the "name" table of the face Qt picks; without a valid face or a
    // name in it, the family stands in.
    const QRawFont face = QRawFont::fromFont(font);
    if (!face.isValid())
        return family;
    const Kel::String fullName = FontNameTable::ReadFullName(face.fontTable("name"));
    return fullName.IsEmpty() ? family : fullName;
}
