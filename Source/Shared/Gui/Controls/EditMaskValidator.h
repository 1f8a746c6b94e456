// EditMaskValidator: the Qt validator made for an edit mask and one control: an
// integer, real-number or custom validator by the mask's kind, none for MASK_NONE or
// without widget. It does not own the validator: the control's widget is its Qt parent.
#pragma once

#include "Gui/Controls/EditMask.h"

class QComboBox;
class QLineEdit;
class QValidator;

class EditMaskValidator
{
public:
    EditMaskValidator(const EditMask& mask, GuiWindow* control);

    // A new validator whose parent is the control's widget; null when the mask needs none.
    static QValidator* CreateQValidator(const EditMask& mask, GuiWindow* control);

    // Makes it the field's validator; false (the field's own staying) without field or
    // validator.
    bool InstallOnLineEdit(QLineEdit* edit);
    bool InstallOnComboBox(QComboBox* box);
    QValidator* GetQValidator() const { return m_Validator; }

private:
    QValidator* m_Validator;
};
