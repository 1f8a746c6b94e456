// GuiFontDatabase: questions about the installed fonts: families and their styles and
// point sizes, the notation program's music fonts, which installed family a face name
// belongs to and the full name of a face. Static operations over caches made on first
// use that live until the process ends (fonts installed later are not seen). Names are
// not localised here: every localised name equals its name. GUI thread only, with a Qt
// application.
#pragma once

#include "Gui/Drawing/GuiFontName.h"
#include "Utils/KelString.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace Kel {
class StringList;
}

enum GuiFontKind
{
    FONT_KIND_TEXT = 1,
    FONT_KIND_MUSIC = 2,
};

class GuiFontDatabase
{
public:
    // Among the installed families, compared case-sensitively.
    static bool IsFamilyInstalled(const Kel::String& family);
    // One of the music-font table's names, or such a name without its " Std" suffix.
    static bool IsMusicFont(const Kel::String& family);
    static int GetFontKind(const Kel::String& family);

    // The installed family the name begins with (the longest among the families that
    // share its first word), or the name itself; names of the music families are never
    // rewritten.
    static Kel::String FindInstalledFamily(const Kel::String& name);
    // FindInstalledFamily's search over a list sorted in QString order, without the
    // music-family rule.
    static QString FindFamilyInSortedList(const QStringList& sortedFamilies, const QString& name);
    // Family and style of a face name ("DejaVu Serif-Italic" gives "DejaVu Serif" and
    // "Italic"); a name that is no longer installed family plus style stays whole, with
    // an empty style.
    static void SplitFamilyAndStyle(const Kel::String& name, Kel::String& family, Kel::String& style);

    // Replaces the list with the family's point sizes as decimal texts, in Qt's order.
    static void GetPointSizes(const Kel::String& family, Kel::StringList& sizes);
    // Replace the vector with the installed families, or with the styles of the family
    // the given one resolves to; an empty family leaves the vector as it is.
    static void GetFamilies(std::vector<GuiFontName>& families);
    static void GetStyles(const Kel::String& family, std::vector<GuiFontName>& styles);

    // Translations between the columns of the lists; a name not listed comes back as given.
    static Kel::String GetLocalisedFamilyName(const Kel::String& family);
    static Kel::String GetFamilyFromLocalisedName(const Kel::String& localisedFamily);
    static Kel::String GetLocalisedStyleName(const Kel::String& family, const Kel::String& style);
    static Kel::String GetStyleFromLocalisedName(const Kel::String& family, const Kel::String& localisedStyle);

    // The full name of the face, read from its "name" table (the Macintosh full name,
    // else the full name); the family when the style is empty or the face has neither.
    // A style ending in " Bold Italic", " Bold" or " Italic" (after at least one more
    // character) sets the flags it names and is looked up without that suffix; the
    // flags are only ever set.
    static Kel::String GetFullFontName(const Kel::String& family, const Kel::String& style, bool& bold, bool& italic);
};
