/*
 * Runs Qt's integer check under the locale set in the constructor, then lets the mask's text
 * checker turn its result into Invalid.
 */
#include "Gui/Controls/MyQIntValidator.h"

#include "Gui/Controls/NumberEntryLocale.h"
#include "Gui/Drawing/QtStringBridge.h"

MyQIntValidator::MyQIntValidator(const EditMask& mask, GuiWindow* control, QObject* parent) :
    QIntValidator(parent),
    m_Mask(mask),
    m_Control(control)
{
    setLocale(NumberEntryLocale());
}

QValidator::State MyQIntValidator::validate(QString& text, int& position) const
{
    const State state = QIntValidator::validate(text, position);
    // The checker must cope with unfinished input, such as a lone minus sign where negatives are
    // allowed.
    if (state != Invalid && !m_Mask.PassesTextCheck(m_Control, FromQString(text)))
        return Invalid;
    return state;
}
