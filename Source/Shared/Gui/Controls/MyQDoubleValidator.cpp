/*
 * Narrows Qt's check of real numbers by the mask's text checker and a ban on commas. The locale,
 * notation and decimals set in the constructor steer the base check, which runs first.
 */
#include "Gui/Controls/MyQDoubleValidator.h"

#include "Gui/Controls/NumberEntryLocale.h"
#include "Gui/Drawing/QtStringBridge.h"

namespace {

// Digits after the point.
const int kDecimals = 2;

} // namespace

MyQDoubleValidator::MyQDoubleValidator(const EditMask& mask, GuiWindow* control, QObject* parent) :
    QDoubleValidator(parent),
    m_Mask(mask),
    m_Control(control)
{
    setLocale(NumberEntryLocale());
    setNotation(StandardNotation);
    setDecimals(kDecimals);
}

QValidator::State MyQDoubleValidator::validate(QString& text, int& position) const
{
    State state = QDoubleValidator::validate(text, position);
    // Intermediate passes this test too, so the checker also sees half-typed numbers.
    if (state != Invalid && !m_Mask.PassesTextCheck(m_Control, FromQString(text)))
        state = Invalid;
    return text.contains(QLatin1Char(',')) ? Invalid : state;
}
