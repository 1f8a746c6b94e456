// GuiFont: the font value of the drawing layer. One pointer to a shared record
// (GuiFontImp): copies share it, nothing but the pointer is copied. The record holds the
// description, the QFont built from it at once, and metrics measured on first use.
// The null font (no record) answers 0, false or the empty string everywhere, measures
// zeros and draws nothing. Sizes are pixels; angles 1/8192 degree counter-clockwise.
// GUI thread only: counts and caches are plain.
#pragma once

#include "Gui/Drawing/FontHandle.h"
#include "Gui/Drawing/GuiFontDesc.h"
#include "Gui/Drawing/GuiTextMetrics.h"
#include "Utils/KelString.h"
#include "Utils/KelStringList.h"

#include <cstdint>

class GuiFontImp;
class GuiSurface;
class QFont;

class GuiFont
{
public:
    // The null font.
    GuiFont();
    // A family that is not installed is replaced by "Times New Roman" (ResolveFamilyName).
    GuiFont(const Kel::String& family, int size, int angle, bool bold, bool italic, bool underline, int extra);
    explicit GuiFont(const GuiFontDesc& description);
    // Describes a copy of the handle's QFont, used as it is; the null font when the
    // handle holds none. Size -1 when that font's size is set in points.
    explicit GuiFont(const FontHandle& handle);
    GuiFont(const GuiFont& other);
    // Assigning the null font leaves this font as it is.
    GuiFont& operator=(const GuiFont& other);
    ~GuiFont();

    bool IsNull() const { return m_Imp == nullptr; }

    // The description.
    Kel::String GetFamilyName() const;
    int GetSize() const;
    int GetAngle() const;
    int GetExtra() const;
    bool IsUnderline() const;
    bool IsBold() const;
    bool IsItalic() const;
    uint64_t GetRefCount() const;
    // The record's QFont, which surfaces draw with; null for the null font.
    QFont* GetQFont() const;
    // A handle holding its own copy of the QFont; a handle without font for the null font.
    FontHandle GetFontHandle() const;

    // Measured once per record.
    int GetAscent() const;
    int GetDescent() const;
    int GetLeading() const;
    int GetAverageCharWidth() const;
    // The family that Qt matched.
    Kel::String GetActualFamilyName() const;
    Kel::String GetLocalisedFamilyName() const;
    // Size, matched family and style bits; 0 for the null font. Equal fonts hash equal.
    uint32_t Hash() const;

    // The same record, or both null; else equal angle, family (as requested), size,
    // extra, underline, bold and italic.
    bool operator==(const GuiFont& other) const;
    bool operator!=(const GuiFont& other) const { return !(*this == other); }

    // Without a paint device. Returns the advance width and the ink height; left is the
    // ink's left edge negated, overhang how far the ink passes the advance. Zeros for the
    // empty text.
    GuiTextSize MeasureText(const Kel::String& text, double& left, double& overhang) const;
    // The same packed: {width, -ink left, overhang}.
    GuiTextMetrics GetTextMetrics(const Kel::String& text) const;
    // With the surface's paint device, from the logical (not the ink) rectangle:
    // {width, its left, its right minus the width}.
    GuiTextMetrics GetTextBoundingMetrics(GuiSurface& surface, const Kel::String& text) const;
    // With the surface's paint device, truncated: size = {advance width, ink height},
    // left = ink left (not negated), overhang as above. The empty text is measured too.
    void GetTextExtent(GuiSurface& surface, const Kel::String& text, int size[2], int& left, int& overhang) const;
    // Whole pixels upward from the baseline: top of the ink and its bottom (negative
    // below the baseline), which reaches down to the underline when there is one. The
    // null font sets top to the bottom it is given.
    void GetTextVerticalExtent(GuiSurface& surface, const Kel::String& text, int& top, int& bottom) const;
    // top - bottom of the vertical extent.
    int GetTextHeight(GuiSurface& surface, const Kel::String& text) const;
    // The height of "3" and of "x", measured on the first surface asked and kept.
    int GetDigitHeight(GuiSurface& surface) const;
    int GetXHeight(GuiSurface& surface) const;
    // The ink of one character without a paint device, y upward from the baseline.
    void GetCharBounds(uint16_t character, int& left, int& bottom, int& right, int& top) const;

    // The family Qt matches for the request, or "Times New Roman" when the request falls
    // back to the application font's family (or Qt's default family) without naming it.
    static Kel::String ResolveFamilyName(const Kel::String& family);
    // Qt matches exactly that family, and that style when one is given.
    static bool IsFontInstalled(const Kel::String& family, const Kel::String& style);
    static void InsertSubstitutions(const Kel::String& family, const Kel::StringList& substitutes);
    // "Times", "Times Roman", "TimesRoman", "TimesNewRoman" for "Times New Roman".
    static void InstallDefaultSubstitutions();
    // The anti-aliasing of fonts built from now on (2, preferred, at start); fonts
    // built before keep theirs.
    static void UseNoAntialiasing();
    static void UsePreferredAntialiasing();
    static void UseDefaultAntialiasing();

    // The record, for the drawing layer; null for the null font.
    GuiFontImp* GetImp() const { return m_Imp; }

private:
    // A field of the record, or the field type's zero for the null font.
    template <typename T>
    T Field(T GuiFontImp::*field) const;
    // The same after the record's metrics have been measured.
    template <typename T>
    T MeasuredField(T GuiFontImp::*field) const;
    // The height of the sample, measured on the surface once and then kept in the cache.
    int CachedHeight(GuiSurface& surface, const wchar_t* sample, int32_t GuiFontImp::*cache) const;

    GuiFontImp* m_Imp;
};
