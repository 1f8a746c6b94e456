// MyCustomQValidator: the validator of a custom mask. With a set of characters it never
// refuses a keystroke: it removes the refused characters from the text (the cursor
// moving left for each one before it), shows typed keys as their replacements, lets
// the character filter tidy the rest, and sets the text back to the last accepted one
// when the text checker refuses it. With a regular expression it accepts or refuses
// the whole text.
#pragma once

#include "Gui/Controls/EditMask.h"

#include <QString>
#include <QValidator>

class MyCustomQValidator : public QValidator
{
public:
    MyCustomQValidator(const EditMask& mask, GuiWindow* control, QObject* parent);

    State validate(QString& text, int& position) const override;

private:
    State ValidatePattern(QString& text) const;
    State RepairCharacters(QString& text, int& position) const;

    EditMask m_Mask;
    GuiWindow* m_Control;
    // The text as last accepted; empty at first.
    mutable QString m_LastAccepted;
};
