/*
 * Turns a font description into a QFont at construction and leaves the rest until asked:
 * ComputeMetrics measures once behind a flag, and GetRawFont makes its raw font on the first call.
 * Both read m_QFont, so it must be set before either runs. A record starts with a count of 1 and
 * ends in Release.
 */
#include "Gui/Drawing/GuiFontImp.h"

#include "Gui/Drawing/GuiFont.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>

namespace {

int g_AntialiasingMode = GuiFontImp::ANTIALIAS_PREFERRED;

const uint32_t kSizeFactor = 255;
const uint32_t kFamilyFactor = 512;
const uint32_t kBoldBit = 128;
const uint32_t kItalicBit = 64;
const uint32_t kUnderlineBit = 32;

// A font taken as it is: its size is -1 when set in points; angle and extra are 0.
GuiFontDesc Describe(const QFont& font)
{
    GuiFontDesc description;
    description.m_FamilyName = FromQString(font.family());
    description.m_Size = font.pixelSize();
    // Medium and DemiBold weights also lie above Normal, so they count as bold here.
    description.m_Bold = font.weight() > QFont::Normal;
    description.m_Italic = font.style() != QFont::StyleNormal;
    description.m_Underline = font.underline();
    return description;
}

} // namespace

void GuiFontImp::SetAntialiasingMode(int mode)
{
    // Records already built keep their strategy until BuildQFont runs on them again.
    g_AntialiasingMode = mode;
}

GuiFontImp::GuiFontImp(const GuiFontDesc& description) : GuiFontImp(description, nullptr)
{
    BuildQFont();
}

GuiFontImp::GuiFontImp(const QFont& font) : GuiFontImp(Describe(font), new QFont(font))
{
}

GuiFontImp::GuiFontImp(const GuiFontDesc& description, QFont* font) :
    m_FamilyName(description.m_FamilyName),
    m_Ascent(0),
    m_Descent(0),
    m_Angle(description.m_Angle),
    m_MetricsValid(false),
    m_Size(description.m_Size),
    m_Extra(description.m_Extra),
    m_Underline(description.m_Underline),
    m_Bold(description.m_Bold),
    m_Italic(description.m_Italic),
    m_Leading(0),
    m_AverageCharWidth(0),
    m_RefCount(1),
    m_QFont(font),
    m_OwnsQFont(true),
    m_DigitHeight(0),
    m_XHeight(0),
    m_LocalisedNameValid(false)
{
}

GuiFontImp::~GuiFontImp()
{
    if (m_OwnsQFont)
        delete m_QFont;
}

void GuiFontImp::Release()
{
    // Nothing may touch a member after this, since the record may be gone.
    if (--m_RefCount == 0)
        delete this;
}

void GuiFontImp::BuildQFont()
{
    if (m_OwnsQFont)
        delete m_QFont;
    m_OwnsQFont = true;
    m_QFont = new QFont();
    // The raw font was derived from the old QFont, so it is dropped here and GetRawFont makes a
    // new one; references it returned earlier end with it.
    m_RawFont.Reset(nullptr);
    const QString name = ToQString(GuiFont::ResolveFamilyName(m_FamilyName));

    // The flag is added to the strategy bits a new QFont already has. A mode other than the
    // default or preferred one, even an unlisted number, turns anti-aliasing off.
    int strategy = m_QFont->styleStrategy();
    if (g_AntialiasingMode == ANTIALIAS_PREFERRED)
        strategy |= QFont::PreferAntialias;
    else if (g_AntialiasingMode != ANTIALIAS_DEFAULT)
        strategy |= QFont::NoAntialias;
    m_QFont->setStyleStrategy(static_cast<QFont::StyleStrategy>(strategy));
    m_QFont->setHintingPreference(QFont::PreferNoHinting);
    m_QFont->setWeight(m_Bold ? QFont::Bold : QFont::Normal);
    m_QFont->setStyle(m_Italic ? QFont::StyleItalic : QFont::StyleNormal);
    m_QFont->setUnderline(m_Underline);
    m_QFont->setFamily(name);
    // Qt refuses (with a warning) a size of 0 or less and keeps its default.
    if (m_Size > 0)
        m_QFont->setPixelSize(m_Size);
}

void GuiFontImp::ComputeMetrics()
{
    if (m_MetricsValid)
        return;
    const QFontMetrics metrics(*m_QFont);
    m_Ascent = metrics.ascent();
    m_Descent = metrics.descent();
    m_Leading = metrics.leading();
    m_AverageCharWidth = metrics.averageCharWidth();
    m_ActualFamilyName = FromQString(QFontInfo(*m_QFont).family());
    m_MetricsValid = true;
}

Kel::String GuiFontImp::GetLocalisedFamilyName()
{
    if (m_LocalisedNameValid)
        return m_LocalisedFamilyName;
    // Qt offers no platform font whose names could be asked in the user's language.
    ComputeMetrics();
    return m_ActualFamilyName;
}

uint32_t GuiFontImp::Hash() const
{
    // Unsigned arithmetic wraps on overflow. Size 12, bold and underlined, gives 12 * 255 + 128 +
    // 32 = 3220 plus the family's share. Angle and extra take no part, so records differing only
    // in those collide. The family is the matched one, so the value can change once ComputeMetrics
    // has run.
    uint32_t hash = static_cast<uint32_t>(m_Size) * kSizeFactor + m_ActualFamilyName.GetHash() * kFamilyFactor;
    if (m_Bold)
        hash += kBoldBit;
    if (m_Italic)
        hash += kItalicBit;
    if (m_Underline)
        hash += kUnderlineBit;
    return hash;
}

const QRawFont& GuiFontImp::GetRawFont()
{
    if (!m_RawFont.Get())
        m_RawFont.Reset(new QRawFont(QRawFont::fromFont(*m_QFont)));
    return *m_RawFont.Get();
}
