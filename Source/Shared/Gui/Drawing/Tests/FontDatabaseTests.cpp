/*
 * Checks how font names are taken apart and looked up: whether a name is a music font, which
 * installed family it starts with, what style is left over, and what full name the face carries.
 * Most expectations rest on the DejaVu and Liberation fonts, so these have to be installed where
 * the tests run. The search through a sorted family list is tested apart from Qt, with invented
 * names. Text passes through the UTF-8 helpers below, which keeps the tables and failure messages
 * readable.
 */
#include "Gui/Drawing/GuiFontDatabase.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Utils/KelStringList.h"

#include <QFontDatabase>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Utf8(const Kel::String& text)
{
    return ToQString(text).toStdString();
}

Kel::String Wide(const char* text)
{
    return FromQString(QString::fromUtf8(text));
}

// Also checks on the way that each localised name equals the plain one, so callers get that test
// for free.
std::vector<std::string> Names(const std::vector<GuiFontName>& names)
{
    std::vector<std::string> out;
    for (const GuiFontName& name : names)
    {
        EXPECT_TRUE(name.m_LocalisedName == name.m_Name) << Utf8(name.m_Name);
        out.push_back(Utf8(name.m_Name));
    }
    return out;
}

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

TEST(GuiFontDatabase, MusicFontsAreTheTableNamesWithOrWithoutTheirSuffix)
{
    struct Case
    {
        const char* family;
        // A suffix counts only for names that have one: "Tembrel Std" is music, "Gorrick Std" is
        // not. The comparison respects case, and a second " Std" is not stripped.
        bool music;
    } cases[] = {
        {"Tembrel", true}, {"Tembrel Std", true},  {"tembrel std", false},     {"Ferrand2 Percussion", true},
        {"Gorrick", true}, {"Gorrick Std", false}, {"Tembrel Std Std", false}, {"DejaVu Sans", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.family);
        EXPECT_EQ(GuiFontDatabase::IsMusicFont(Wide(c.family)), c.music);
        EXPECT_EQ(GuiFontDatabase::GetFontKind(Wide(c.family)), c.music ? FONT_KIND_MUSIC : FONT_KIND_TEXT);
    }
}

TEST(GuiFontDatabase, FaceNamesResolveToTheLongestInstalledFamily)
{
    struct Case
    {
        const char* name;
        const char* family;
        // The longest family wins: "DejaVu Sans Mono Bold" splits into "DejaVu Sans Mono" and
        // "Bold", not "DejaVu Sans" and "Mono Bold". A hyphen also separates, with a blank after
        // it kept in the style and a trailing blank dropped. Where no family fits, the whole name
        // is the family and the style is empty.
        const char* style;
    } cases[] = {
        {"DejaVu Sans Mono Bold", "DejaVu Sans Mono", "Bold"},
        {"DejaVu Serif Condensed Bold", "DejaVu Serif Condensed", "Bold"},
        {"DejaVu Sans Oblique", "DejaVu Sans", "Oblique"},
        {"DejaVu Serif-Italic", "DejaVu Serif", "Italic"},
        {"Liberation Sans  - Bold ", "Liberation Sans", " Bold"},
        {"DejaVu Sans", "DejaVu Sans", ""},
        {"Ferrand2 Std Bold", "Ferrand2 Std Bold", ""},
        {"Zorvex Bold", "Zorvex Bold", ""},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Kel::String name = Wide(c.name);
        const bool split = std::string(c.style) != "";
        // A name that does not split comes back from the search unchanged.
        EXPECT_EQ(Utf8(GuiFontDatabase::FindInstalledFamily(name)), split ? c.family : c.name);
        // Both outputs start with old text, so a result that is merely left unset, such as an
        // empty style, is noticed.
        Kel::String family = Wide("old");
        Kel::String style = Wide("old");
        GuiFontDatabase::SplitFamilyAndStyle(name, family, style);
        EXPECT_EQ(Utf8(family), c.family);
        EXPECT_EQ(Utf8(style), c.style);
    }
    Kel::String inPlace = Wide("DejaVu Serif-Italic");
    Kel::String style;
    // The same string is input and output here, so the split must be done reading the name before
    // it writes the family.
    GuiFontDatabase::SplitFamilyAndStyle(inPlace, inPlace, style);
    EXPECT_EQ(Utf8(inPlace), "DejaVu Serif");
    EXPECT_EQ(Utf8(style), "Italic");
}

TEST(GuiFontDatabase, SortedListWalkStaysAmongFamiliesOfTheNamesFirstWord)
{
    // Families no installed font shows: a one-word family that begins two-word ones.
    const QStringList sorted = {"Orv", "Orva Sans", "Orvel", "Orvel Sans", "Orvel Sans Mono", "Pim"};
    // The search depends on this order; an unsorted list would make the expectations below
    // meaningless.
    ASSERT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    struct Case
    {
        const char* name;
        // The walk goes backwards from where the name would be inserted. "Orvaz Sans" first meets
        // "Orva Sans", whose first word "Orva" begins the name, so it goes on and finds "Orv". A
        // match need not end at a word: "Orvelle" gives "Orvel". Without a match the name itself
        // is returned.
        const char* expected;
    } cases[] = {
        {"Orvel Sans Bold", "Orvel Sans"},
        {"Orvel Sans Mono Bold", "Orvel Sans Mono"},
        {"Orvel Bold", "Orvel"},
        {"Orvel Serif", "Orvel"},
        {"Orvelle", "Orvel"},
        {"Orvel Sans", "Orvel Sans"},
        {"Orvaz Sans", "Orv"},
        {"Orvb", "Orvb"}, // stops at "Orva Sans", whose first word does not begin the name
        {"Pim Light", "Pim"},
        {"Abc", "Abc"},
        {"Zed", "Zed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GuiFontDatabase::FindFamilyInSortedList(sorted, c.name).toStdString(), c.expected);
    }
    EXPECT_EQ(GuiFontDatabase::FindFamilyInSortedList(QStringList(), "Orvel Bold"), "Orvel Bold");
}

TEST(GuiFontDatabase, FullNamesComeFromTheFacesNameTable)
{
    struct Case
    {
        const char* family;
        const char* style;
        const char* fullName;
        // The flags report what the full name leaves out: "Condensed Bold Italic" yields the name
        // of the condensed face with both flags set. For plain "Bold" the name already says it, so
        // the flag stays false.
        bool bold;
        bool italic;
    } cases[] = {
        {"DejaVu Sans", "Bold", "DejaVu Sans Bold", false, false},
        {"DejaVu Sans Mono", "Book", "DejaVu Sans Mono", false, false},
        {"DejaVu Sans", "Condensed Bold", "DejaVu Sans Condensed", true, false},
        {"DejaVu Serif", "Condensed Bold Italic", "DejaVu Serif Condensed", true, true},
        {"DejaVu Serif", "Condensed Italic", "DejaVu Serif Condensed", false, true},
        // No leading blank: " Bold Italic" is not its suffix, " Italic" is.
        {"Liberation Sans", "Bold Italic", "Liberation Sans Bold", false, true},
        {"Liberation Mono", "Italic", "Liberation Mono Italic", false, false},
        {"Liberation Serif", " Bold", "Liberation Serif", false, false},
        {"DejaVu Sans", "", "DejaVu Sans", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.family) + " / " + c.style);
        // Cleared for each case, because the function does not reset the flags itself.
        bool bold = false;
        bool italic = false;
        EXPECT_EQ(Utf8(GuiFontDatabase::GetFullFontName(Wide(c.family), Wide(c.style), bold, italic)), c.fullName);
        EXPECT_EQ(bold, c.bold);
        EXPECT_EQ(italic, c.italic);
    }
    bool bold = true;
    bool italic = true;
    GuiFontDatabase::GetFullFontName(Wide("DejaVu Sans"), Wide("Book"), bold, italic);
    EXPECT_TRUE(bold && italic) << "flags are only ever set";
    // An empty style leaves the flags alone too, so a caller reusing them has to clear them.
    GuiFontDatabase::GetFullFontName(Wide("DejaVu Sans"), Kel::String(), bold, italic);
    EXPECT_TRUE(bold && italic);
}

TEST(GuiFontDatabase, FamiliesStylesAndSizesComeFromQt)
{
    // The old entry shows that the list is replaced and not appended to.
    std::vector<GuiFontName> families{{Wide("stale"), Wide("stale")}};
    GuiFontDatabase::GetFamilies(families);
    const std::vector<std::string> familyNames = Names(families);
    EXPECT_TRUE(Contains(familyNames, "DejaVu Sans"));
    EXPECT_TRUE(Contains(familyNames, "Liberation Serif"));
    EXPECT_FALSE(Contains(familyNames, "stale"));
    EXPECT_TRUE(GuiFontDatabase::IsFamilyInstalled(Wide("DejaVu Sans")));
    // Installed families are matched with their exact case.
    EXPECT_FALSE(GuiFontDatabase::IsFamilyInstalled(Wide("dejavu sans")));
    EXPECT_FALSE(GuiFontDatabase::IsFamilyInstalled(Wide("Zorvex")));
    EXPECT_EQ(Utf8(GuiFontDatabase::GetLocalisedFamilyName(Wide("DejaVu Serif"))), "DejaVu Serif");
    // An unknown localised name is handed back as it is, without an error; the style lookup below
    // does the same with "Wavy".
    EXPECT_EQ(Utf8(GuiFontDatabase::GetFamilyFromLocalisedName(Wide("Zorvex"))), "Zorvex");

    std::vector<GuiFontName> styles;
    GuiFontDatabase::GetStyles(Wide("DejaVu Sans Mono"), styles);
    const std::vector<std::string> monoStyles = Names(styles);
    EXPECT_TRUE(Contains(monoStyles, "Book"));
    EXPECT_TRUE(Contains(monoStyles, "Bold Oblique"));
    EXPECT_EQ(Utf8(GuiFontDatabase::GetLocalisedStyleName(Wide("DejaVu Sans Mono"), Wide("Bold"))), "Bold");
    EXPECT_EQ(Utf8(GuiFontDatabase::GetStyleFromLocalisedName(Wide("DejaVu Sans Mono"), Wide("Wavy"))), "Wavy");

    // A family that is not installed takes the styles of its substitute.
    GuiFontDatabase::GetStyles(Wide("Arial"), styles);
    EXPECT_TRUE(Contains(Names(styles), "Regular")) << "Liberation Sans";
    // The list still holds the styles from the call before, and an empty family does not clear it.
    GuiFontDatabase::GetStyles(Kel::String(), styles);
    EXPECT_TRUE(Contains(Names(styles), "Regular")) << "the empty family leaves the list";

    Kel::StringList sizes;
    sizes.Append(Wide("stale"));
    GuiFontDatabase::GetPointSizes(Wide("DejaVu Sans"), sizes);
    // The sizes depend on the installed font, so Qt's own answer is the reference.
    const QList<int> expected = QFontDatabase().pointSizes("DejaVu Sans");
    // Equal counts also show that the stale entry is gone, and they keep the index in the loop
    // below within both lists.
    ASSERT_EQ(sizes.GetCount(), static_cast<size_t>(expected.size()));
    // With no sizes at all the loop would compare nothing and still pass.
    ASSERT_FALSE(expected.isEmpty());
    for (size_t i = 0; i < sizes.GetCount(); ++i)
        EXPECT_EQ(Utf8(sizes.GetAt(i)), std::to_string(expected[static_cast<int>(i)]));
}
