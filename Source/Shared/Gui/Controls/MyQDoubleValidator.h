// MyQDoubleValidator: the validator of a real-number mask: Qt's check in the C locale
// without exponent, then the mask's text checker; a text with a comma is refused in
// every locale, since only '.' is the decimal point.
#pragma once

#include "Gui/Controls/EditMask.h"

#include <QDoubleValidator>

class MyQDoubleValidator : public QDoubleValidator
{
public:
    MyQDoubleValidator(const EditMask& mask, GuiWindow* control, QObject* parent);

    State validate(QString& text, int& position) const override;

private:
    EditMask m_Mask;
    GuiWindow* m_Control;
};
