// GuiFontImp: the shared, counted record behind GuiFont values: the description, the
// QFont built from it when the record is made, and metrics measured on first use and
// kept. A record is deleted when its last GuiFont lets go. GUI thread only: plain counts.
#pragma once

#include "Gui/Drawing/GuiFontDesc.h"
#include "Utils/KelString.h"
#include "Utils/NonCopyable.h"
#include "Utils/TOwnedPtr.h"

#include <cstdint>

class QFont;
class QRawFont;

class GuiFontImp : public NonCopyable
{
public:
    // The process-wide anti-aliasing mode, read when a QFont is built.
    enum AntialiasingMode
    {
        ANTIALIAS_DEFAULT = 0,
        ANTIALIAS_NONE = 1,
        ANTIALIAS_PREFERRED = 2,
    };
    static void SetAntialiasingMode(int mode);

    // Count 1, metrics not measured, the QFont built from the description.
    explicit GuiFontImp(const GuiFontDesc& description);
    // Count 1 with a copy of the font taken as it is (no resolution, strategy or
    // hinting): family, bold (weight above normal), italic (any slanted style),
    // underline and pixel size (-1 when the font's size is in points) describe it.
    explicit GuiFontImp(const QFont& font);

    void AddRef() { ++m_RefCount; }
    // Deletes the record when the count reaches 0.
    void Release();
    uint64_t GetRefCount() const { return m_RefCount; }

    // Replaces the QFont by one built from the description and the anti-aliasing mode.
    void BuildQFont();
    // Ascent, descent, leading, average width and the matched family, once.
    void ComputeMetrics();
    // Without a platform font name service the localised name is the matched family.
    Kel::String GetLocalisedFamilyName();
    // The hash formula on the fields as they stand, without measuring first.
    uint32_t Hash() const;

    int32_t GetDigitHeight() const { return m_DigitHeight; }
    void SetDigitHeight(int32_t height) { m_DigitHeight = height; }
    int32_t GetXHeight() const { return m_XHeight; }
    void SetXHeight(int32_t height) { m_XHeight = height; }

    // The font file's own glyph table, without fallback fonts; made on first use.
    const QRawFont& GetRawFont();

private:
    friend class GuiFont;
    // Count 1, nothing measured, the font (may be null) owned.
    GuiFontImp(const GuiFontDesc& description, QFont* font);
    ~GuiFontImp();

    Kel::String m_FamilyName;
    Kel::String m_ActualFamilyName;
    int32_t m_Ascent;
    int32_t m_Descent;
    int32_t m_Angle;
    bool m_MetricsValid;
    int32_t m_Size;
    int32_t m_Extra;
    bool m_Underline;
    bool m_Bold;
    bool m_Italic;
    int32_t m_Leading;
    int32_t m_AverageCharWidth;
    uint64_t m_RefCount;
    QFont* m_QFont;
    bool m_OwnsQFont;
    int32_t m_DigitHeight;
    int32_t m_XHeight;
    bool m_LocalisedNameValid;
    Kel::String m_LocalisedFamilyName;
    TOwnedPtr<QRawFont> m_RawFont;
};
