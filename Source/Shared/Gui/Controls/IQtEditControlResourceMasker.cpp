/*
 * Turns a line edit's mask text into an optional kind and an optional range, and hands both to
 * MaskControl, which decides how to apply them. ReadMaskProperty supplies the text in lower case.
 * Bounds stay in 64 bits through parsing and are narrowed to int only in SetRangeOnMask.
 */
#include "Gui/Controls/IQtEditControlResourceMasker.h"

#include "Gui/Controls/EditMask.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/QtControlIds.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <climits>

const char* const kMaskProperty = "KelMask";
const wchar_t* const kMaskWrappedMarker = L"<wrapped>";

namespace {

// An optional '-' and one or more ASCII digits that fit in 64 bits.
bool ParseBound(const QString& part, int64_t& value)
{
    const QString text = part.trimmed();
    const int start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Rejects an empty part and a lone "-"; a leading "+" fails the digit check below.
    if (text.length() == start)
        return false;
    for (int i = start; i < text.length(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    bool ok = false;
    // Digits alone do not prove that the number fits, so an overflow is caught through ok.
    value = text.toLongLong(&ok);
    return ok;
}

int ClampToInt(int64_t value)
{
    // 5000000000 becomes 2147483647 instead of wrapping around.
    return static_cast<int>(std::min<int64_t>(std::max<int64_t>(value, INT_MIN), INT_MAX));
}

} // namespace

Kel::String ReadMaskProperty(const QObject* lineEdit)
{
    if (lineEdit == nullptr)
        return Kel::String();
    const QVariant value = lineEdit->property(kMaskProperty);
    return value.isValid() ? FromQString(value.toString().trimmed().toLower()) : Kel::String();
}

bool IQtEditControlResourceMasker::ParseAndApplyMask(QObject* lineEdit, const Kel::String& maskText)
{
    QString text = ToQString(maskText);
    // The words below are matched in lower case only, so callers pass text that is already
    // lowered, as ReadMaskProperty returns it.
    text.remove(QString::fromWCharArray(kMaskWrappedMarker));
    const bool isFloat = text.contains(QLatin1String("float"));
    const bool isIntegral = text.contains(QLatin1String("integral"));
    bool isSigned = text.contains(QLatin1String("signed")) && !text.contains(QLatin1String("unsigned"));
    // "unsigned" has to go before "signed", or an "un" would be left in front of the first bound.
    for (const char* word : {"integral", "float", "unsigned", "signed"})
        text.remove(QLatin1String(word));

    std::optional<ResourceMaskRange> range;
    // "integral -5,10" is down to "-5,10" here, giving the bounds -5 and 10 and, through the
    // negative one, a signed kind.
    const QStringList parts = text.trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts);
    ResourceMaskRange bounds{};
    if (parts.size() == 2 && ParseBound(parts[0], bounds.m_Low) && ParseBound(parts[1], bounds.m_High))
    {
        range = bounds;
        isSigned = isSigned || bounds.m_Low < 0 || bounds.m_High < 0;
    }

    // Stays empty for a text with only a range, such as "0,100"; the sign is then not passed on.
    std::optional<int> kind;
    if (isFloat)
        kind = isSigned ? EditMask::MASK_SIGNED_REAL : EditMask::MASK_UNSIGNED_REAL;
    else if (isIntegral)
        kind = isSigned ? EditMask::MASK_SIGNED_INT : EditMask::MASK_UNSIGNED_INT;
    if (!kind && !range)
        return false;
    MaskControl(lineEdit, GetControlResId(lineEdit), kind, range);
    return true;
}

void IQtEditControlResourceMasker::SetRangeOnMask(EditMask& mask, const ResourceMaskRange& range)
{
    mask.SetRange(ClampToInt(range.m_Low), ClampToInt(range.m_High));
}
