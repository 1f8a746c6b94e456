/*
 * Covers the font value type from construction to measurement: the null font, sharing between
 * copies, equality and hashing, the QFont built from a description, the fallback for absent
 * families, and text extents. A font is a counted reference to a record that also keeps heights
 * once they are measured. The antialiasing mode is shared by the fonts and read when a font is
 * built, so the order of switching and constructing matters. Results rely on the DejaVu and
 * Liberation fonts and on a canvas that supplies the drawing surface.
 */
#include "Gui/Drawing/GuiFont.h"
#include "Gui/Drawing/GuiFontImp.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "SurfaceCanvas.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>

using namespace SurfaceTests;

namespace {

// Leaves out the parts that rarely matter here: the angle, bold, italic and the extra value.
GuiFont Font(const wchar_t* family, int size, bool underline = false)
{
    return GuiFont(family, size, 0, false, false, underline, 0);
}

} // namespace

TEST(GuiFont, NullFontAnswersZeros)
{
    const GuiFont null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_TRUE(null == GuiFont());
    EXPECT_FALSE(null == Font(L"DejaVu Sans", 12));
    EXPECT_FALSE(Font(L"DejaVu Sans", 12) == null);
    EXPECT_EQ(null.Hash(), 0u);
    EXPECT_EQ(null.GetSize(), 0);
    EXPECT_EQ(null.GetAscent(), 0);
    EXPECT_EQ(null.GetRefCount(), 0u);
    EXPECT_TRUE(null.GetFamilyName().IsEmpty());
    EXPECT_TRUE(null.GetActualFamilyName().IsEmpty());
    EXPECT_TRUE(null.GetLocalisedFamilyName().IsEmpty());
    EXPECT_EQ(null.GetQFont(), nullptr);
    EXPECT_EQ(null.GetFontHandle().GetQFont(), nullptr);
    // Being null survives the way through a handle and back, as the handle then carries no QFont.
    EXPECT_TRUE(GuiFont(null.GetFontHandle()).IsNull());
    EXPECT_TRUE(GuiFont(null).IsNull());

    Canvas canvas(10, 10);
    double left = 1;
    double overhang = 1;
    EXPECT_EQ(null.MeasureText(L"abc", left, overhang).m_Width, 0);
    EXPECT_EQ(left, 0);
    // The outputs start out non-zero, so the zero sum below proves that they were written.
    int size[2] = {5, 5};
    int extentLeft = 5;
    int extentOverhang = 5;
    null.GetTextExtent(canvas.Surface(), L"abc", size, extentLeft, extentOverhang);
    EXPECT_EQ(size[0] + size[1] + extentLeft + extentOverhang, 0);
    int top = 3;
    int bottom = -4;
    null.GetTextVerticalExtent(canvas.Surface(), L"abc", top, bottom);
    EXPECT_EQ(top, -4) << "an empty extent: top takes the bottom given";
    EXPECT_EQ(null.GetTextHeight(canvas.Surface(), L"abc"), 0);
    EXPECT_EQ(null.GetDigitHeight(canvas.Surface()), 0);

    GuiFont font = Font(L"DejaVu Sans", 12);
    // As a consequence, a font cannot be made null by assigning a null one to it.
    font = null;
    EXPECT_FALSE(font.IsNull()) << "assigning the null font changes nothing";
    EXPECT_EQ(font.GetSize(), 12);
}

TEST(GuiFont, CopiesShareOneRecord)
{
    GuiFont first = Font(L"DejaVu Sans", 12);
    {
        const GuiFont copy(first);
        GuiFont assigned = Font(L"DejaVu Serif", 10);
        assigned = first;
        // One reference each for first, copy and assigned.
        EXPECT_EQ(first.GetRefCount(), 3u);
        EXPECT_EQ(copy.GetImp(), first.GetImp());
        // Assigning a font to itself must leave the count as it is.
        assigned = assigned;
        EXPECT_EQ(first.GetRefCount(), 3u);
    }
    // The two fonts of the inner block have given their references back.
    EXPECT_EQ(first.GetRefCount(), 1u);
}

TEST(GuiFont, EqualityAndHash)
{
    const GuiFont base(L"DejaVu Sans", 12, 0, true, false, false, 0);
    struct Case
    {
        const char* name;
        GuiFont other;
        bool equal;
        // Extra and angle take part in the comparison but not in the hash. That is allowed, since
        // equal fonts still hash alike; fonts differing only there collide and are told apart by
        // comparing.
        bool sameHash;
    } cases[] = {
        {"same description", GuiFont(L"DejaVu Sans", 12, 0, true, false, false, 0), true, true},
        {"extra differs", GuiFont(L"DejaVu Sans", 12, 0, true, false, false, 7), false, true},
        {"angle differs", GuiFont(L"DejaVu Sans", 12, 8192, true, false, false, 0), false, true},
        {"size differs", GuiFont(L"DejaVu Sans", 13, 0, true, false, false, 0), false, false},
        {"bold differs", GuiFont(L"DejaVu Sans", 12, 0, false, false, false, 0), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base == c.other, c.equal);
        EXPECT_EQ(base.Hash() == c.other.Hash(), c.sameHash);
    }

    // size * 255 + family hash * 512 + 128 bold + 64 italic + 32 underline, wrapping.
    const GuiFont styled(L"DejaVu Sans", 12, 0, true, true, true, 0);
    const uint32_t family = Kel::String(L"DejaVu Sans").GetHash();
    // Without the family the sum is 12 x 255 + 224 = 3284. Unsigned arithmetic is needed, as the
    // family hash times 512 exceeds 32 bits for most values and has to wrap.
    EXPECT_EQ(styled.Hash(), 12u * 255u + family * 512u + 128u + 64u + 32u);
}

TEST(GuiFont, BuildsItsQFontFromTheDescription)
{
    const GuiFont font(L"DejaVu Serif", 17, 0, true, true, true, 3);
    const QFont& qtFont = *font.GetQFont();
    EXPECT_EQ(qtFont.family().toStdString(), "DejaVu Serif");
    // The size is in pixels, not points, so it does not depend on the screen's resolution.
    EXPECT_EQ(qtFont.pixelSize(), 17);
    EXPECT_EQ(qtFont.weight(), QFont::Bold);
    EXPECT_EQ(qtFont.style(), QFont::StyleItalic);
    EXPECT_TRUE(qtFont.underline());
    EXPECT_EQ(qtFont.hintingPreference(), QFont::PreferNoHinting);
    EXPECT_TRUE(qtFont.styleStrategy() & QFont::PreferAntialias);
    EXPECT_EQ(font.GetExtra(), 3);
    EXPECT_EQ(ToQString(font.GetActualFamilyName()).toStdString(), "DejaVu Serif");
    EXPECT_EQ(ToQString(font.GetLocalisedFamilyName()).toStdString(), "DejaVu Serif");
    EXPECT_GT(font.GetAscent(), 0);
    EXPECT_GT(font.GetDescent(), 0);
    EXPECT_GT(font.GetAverageCharWidth(), 0);

    // The handle holds a copy of its own.
    const FontHandle handle = font.GetFontHandle();
    ASSERT_NE(handle.GetQFont(), nullptr);
    // Different address but equal content: changing or destroying one does not touch the other.
    EXPECT_NE(handle.GetQFont(), font.GetQFont());
    EXPECT_EQ(*handle.GetQFont(), qtFont);
}

TEST(GuiFont, AnUninstalledFamilyBecomesTimesNewRoman)
{
    const GuiFont missing = Font(L"No Such Family Anywhere", 12);
    // Three names are in play: the one asked for is kept, the QFont gets the fallback, and the
    // actual name is the installed family that Qt uses for it.
    EXPECT_EQ(ToQString(missing.GetFamilyName()).toStdString(), "No Such Family Anywhere");
    EXPECT_EQ(missing.GetQFont()->family().toStdString(), "Times New Roman");
    EXPECT_EQ(ToQString(missing.GetActualFamilyName()).toStdString(), "Liberation Serif");

    // A request that Qt answers with the application font's family without naming it
    // is taken as unavailable; naming that family keeps it.
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans")));
    struct Case
    {
        const wchar_t* requested;
        // Arial is not installed and Qt answers with Liberation Sans. That is now the application
        // font's family, so the answer is not taken as a match and Times New Roman results. Asking
        // for Liberation Sans by name gives the same answer but counts.
        const char* resolved;
    } cases[] = {
        {L"Liberation Sans", "Liberation Sans"},         {L"Arial", "Times New Roman"},
        {L"Liberation Mono", "Liberation Mono"},         {L"DejaVu Sans", "DejaVu Sans"},
        {L"No Such Family Anywhere", "Times New Roman"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.resolved);
        EXPECT_EQ(ToQString(GuiFont::ResolveFamilyName(c.requested)).toStdString(), c.resolved);
    }

    // An empty style asks for the family alone.
    EXPECT_TRUE(GuiFont::IsFontInstalled(L"DejaVu Sans", L""));
    EXPECT_TRUE(GuiFont::IsFontInstalled(L"DejaVu Sans", L"Bold"));
    EXPECT_FALSE(GuiFont::IsFontInstalled(L"DejaVu Sans", L"No Such Style"));
    EXPECT_FALSE(GuiFont::IsFontInstalled(L"No Such Family Anywhere", L""));

    GuiFont::InstallDefaultSubstitutions();
    // Qt keeps substitutes in lower case.
    EXPECT_EQ(QFont::substitutes(QStringLiteral("Times New Roman")).join(',').toStdString(),
              "times,times roman,timesroman,timesnewroman");
    // The entry inserted below has to be found under the family it was given for, separate from
    // the default ones.
    Kel::StringList substitutes;
    substitutes.Append(L"DejaVu Sans");
    GuiFont::InsertSubstitutions(L"Made Up Family", substitutes);
    EXPECT_EQ(QFont::substitutes(QStringLiteral("Made Up Family")).join(',').toStdString(), "dejavu sans");
}

TEST(GuiFont, MeasuresText)
{
    const GuiFont font = Font(L"DejaVu Sans", 20);
    double left = 1;
    double overhang = 1;
    // Empty text must also overwrite left and overhang, which start at 1.
    const GuiTextSize empty = font.MeasureText(L"", left, overhang);
    EXPECT_EQ(empty.m_Width + empty.m_Height + left + overhang, 0);

    const GuiTextSize size = font.MeasureText(L"Hello", left, overhang);
    EXPECT_GT(size.m_Width, 40);
    // Accepts a height between half the ascent and the full ascent, as the exact value depends on
    // the font.
    EXPECT_NEAR(size.m_Height, font.GetAscent() * 0.75, font.GetAscent() * 0.25) << "cap height";
    const GuiTextMetrics metrics = font.GetTextMetrics(L"Hello");
    // Both ways of measuring must agree exactly, not just nearly.
    EXPECT_EQ(metrics.m_Width, size.m_Width);
    EXPECT_EQ(metrics.m_Left, left);
    EXPECT_EQ(metrics.m_Overhang, overhang);

    Canvas canvas(10, 10);
    int extent[2] = {0, 0};
    int extentLeft = 0;
    int extentOverhang = 0;
    font.GetTextExtent(canvas.Surface(), L"Hello", extent, extentLeft, extentOverhang);
    // The integer version drops the fraction instead of rounding.
    EXPECT_EQ(extent[0], static_cast<int>(size.m_Width));
    EXPECT_EQ(extent[1], static_cast<int>(size.m_Height));
    font.GetTextExtent(canvas.Surface(), L"", extent, extentLeft, extentOverhang);
    EXPECT_EQ(extent[0], 0) << "the empty text measures as nothing";

    const GuiTextMetrics bounding = font.GetTextBoundingMetrics(canvas.Surface(), L"Hello");
    EXPECT_EQ(bounding.m_Width, size.m_Width);

    int top = 0;
    int bottom = 0;
    font.GetTextVerticalExtent(canvas.Surface(), L"Hg", top, bottom);
    // Heights are counted upwards from the baseline, so the top is positive and a descender makes
    // the bottom negative. The text height is therefore top minus bottom.
    EXPECT_GT(top, 10);
    EXPECT_LT(bottom, 0) << "the descender of g";
    EXPECT_EQ(font.GetTextHeight(canvas.Surface(), L"Hg"), top - bottom);

    int charLeft = 0;
    int charBottom = 0;
    int charRight = 0;
    int charTop = 0;
    // The order is left, bottom, right, top, unlike the left, top, right, bottom of GuiRect.
    font.GetCharBounds('H', charLeft, charBottom, charRight, charTop);
    EXPECT_GE(charLeft, 0);
    EXPECT_GT(charRight, charLeft);
    EXPECT_EQ(charBottom, 0) << "H sits on the baseline";
    EXPECT_GT(charTop, 10);
}

TEST(GuiFont, UnderlineReachesIntoTheVerticalExtent)
{
    Canvas canvas(10, 10);
    const GuiFont plain = Font(L"DejaVu Sans", 20);
    const GuiFont underlined = Font(L"DejaVu Sans", 20, true);
    int plainTop = 0;
    int plainBottom = 0;
    plain.GetTextVerticalExtent(canvas.Surface(), L"H", plainTop, plainBottom);
    int top = 0;
    int bottom = 0;
    underlined.GetTextVerticalExtent(canvas.Surface(), L"H", top, bottom);
    // The underline lies below the baseline, so it moves the bottom and leaves the top alone.
    EXPECT_EQ(top, plainTop);
    EXPECT_LT(bottom, plainBottom) << "down to the underline";
    EXPECT_GT(underlined.GetTextHeight(canvas.Surface(), L"H"), plain.GetTextHeight(canvas.Surface(), L"H"));
}

TEST(GuiFont, DigitAndXHeightsAreMeasuredOnce)
{
    const GuiFont font = Font(L"DejaVu Sans", 30);
    Canvas first(10, 10);
    // Zero stands for a height not yet measured.
    EXPECT_EQ(font.GetImp()->GetDigitHeight(), 0);
    const int digit = font.GetDigitHeight(first.Surface());
    const int x = font.GetXHeight(first.Surface());
    // The digit 3 represents the digits in this measurement.
    EXPECT_EQ(digit, font.GetTextHeight(first.Surface(), L"3"));
    EXPECT_LT(x, digit);
    EXPECT_EQ(font.GetImp()->GetDigitHeight(), digit);

    // Kept: another surface gets the same answer without measuring.
    font.GetImp()->SetDigitHeight(digit + 5);
    Canvas second(20, 20);
    EXPECT_EQ(font.GetDigitHeight(second.Surface()), digit + 5);
    EXPECT_EQ(font.GetXHeight(second.Surface()), x);
}

TEST(GuiFont, FontFromAHandleDescribesItsQFont)
{
    // A QFont set up in points reports -1 as its pixel size, and the font passes that on.
    QFont pointSized(QStringLiteral("DejaVu Serif"), 14);
    pointSized.setWeight(QFont::DemiBold);
    pointSized.setStyle(QFont::StyleOblique);
    const GuiFont font{FontHandle(FontHandleCell(&pointSized, false))};
    EXPECT_EQ(font.GetSize(), -1) << "a size in points";
    // Qt counts weights above medium as bold, so demi-bold is enough, and oblique counts as
    // italic.
    EXPECT_TRUE(font.IsBold());
    EXPECT_TRUE(font.IsItalic());
    EXPECT_EQ(ToQString(font.GetFamilyName()).toStdString(), "DejaVu Serif");
    // The QFont is copied and not rebuilt from the description, which would lose the point size
    // and the exact weight.
    EXPECT_EQ(*font.GetQFont(), pointSized) << "used as it is";
    EXPECT_NE(font.GetQFont(), &pointSized);

    QFont pixelSized(QStringLiteral("DejaVu Sans"));
    pixelSized.setPixelSize(11);
    EXPECT_EQ(GuiFont(FontHandle(FontHandleCell(&pixelSized, false))).GetSize(), 11);
}

TEST(GuiFont, AntialiasingModeAppliesToFontsBuiltAfterwards)
{
    const GuiFont before = Font(L"DejaVu Sans", 12);
    // The mode is fixed in a font when it is constructed, so each font here is made directly after
    // its switch.
    GuiFont::UseNoAntialiasing();
    const GuiFont without = Font(L"DejaVu Sans", 12);
    GuiFont::UseDefaultAntialiasing();
    const GuiFont byDefault = Font(L"DejaVu Sans", 12);
    GuiFont::UsePreferredAntialiasing();
    const GuiFont preferred = Font(L"DejaVu Sans", 12);

    EXPECT_TRUE(before.GetQFont()->styleStrategy() & QFont::PreferAntialias) << "preferred at start";
    EXPECT_FALSE(before.GetQFont()->styleStrategy() & QFont::NoAntialias) << "kept after the change";
    EXPECT_TRUE(without.GetQFont()->styleStrategy() & QFont::NoAntialias);
    // The default mode sets neither flag and leaves the choice to Qt.
    EXPECT_FALSE(byDefault.GetQFont()->styleStrategy() & (QFont::NoAntialias | QFont::PreferAntialias));
    EXPECT_TRUE(preferred.GetQFont()->styleStrategy() & QFont::PreferAntialias);

    // Without antialiasing the text is drawn in two colours only.
    Canvas canvas(60, 40);
    canvas.Surface().DrawHorizontalText(2, 30, L"Wave", Font(L"DejaVu Sans", 20), kBlack);
    // Smoothed edges add shades between text and background.
    EXPECT_GT(TestSupport::CountDistinctColors(canvas.Image()), 2);
    GuiFont::UseNoAntialiasing();
    Canvas sharp(60, 40);
    // The font is built anew after the switch; one made before it would still be drawn smoothed.
    sharp.Surface().DrawHorizontalText(2, 30, L"Wave", Font(L"DejaVu Sans", 20), kBlack);
    EXPECT_EQ(TestSupport::CountDistinctColors(sharp.Image()), 2);
}
