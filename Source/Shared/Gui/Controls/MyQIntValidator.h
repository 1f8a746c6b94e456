// MyQIntValidator: the validator of an integer mask: Qt's integer check in the C
// locale, then the mask's text checker.
#pragma once

#include "Gui/Controls/EditMask.h"

#include <QIntValidator>

class MyQIntValidator : public QIntValidator
{
public:
    // control: the field the mask works for (given to the text checker).
    MyQIntValidator(const EditMask& mask, GuiWindow* control, QObject* parent);

    State validate(QString& text, int& position) const override;

private:
    EditMask m_Mask;
    GuiWindow* m_Control;
};
