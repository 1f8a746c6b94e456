/*
 * Turns an edit mask into the matching Qt validator and sets it on a line edit or combo box. The
 * validator is created once, in the constructor, from the mask and the control's widget; the
 * install methods only hand over that pointer and may find it null.
 */
#include "Gui/Controls/EditMaskValidator.h"

#include "Gui/Controls/MyCustomQValidator.h"
#include "Gui/Controls/MyQDoubleValidator.h"
#include "Gui/Controls/MyQIntValidator.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QComboBox>
#include <QLineEdit>

EditMaskValidator::EditMaskValidator(const EditMask& mask, GuiWindow* control) :
    m_Validator(CreateQValidator(mask, control))
{
}

QValidator* EditMaskValidator::CreateQValidator(const EditMask& mask, GuiWindow* control)
{
    QWidget* widget = GetQWidget(control);
    // The widget becomes the validator's Qt parent and deletes it, so without a widget there would
    // be no owner.
    if (widget == nullptr)
        return nullptr;
    int low = 0;
    int high = 0;
    // False for a missing range and also for an empty one such as 5 to 5; the validator then keeps
    // the bounds it was constructed with.
    const bool ranged = mask.GetRange(&low, &high);
    switch (mask.GetKind())
    {
        case EditMask::MASK_SIGNED_REAL:
        case EditMask::MASK_UNSIGNED_REAL:
        {
            auto* validator = new MyQDoubleValidator(mask, control, widget);
            if (ranged)
            {
                validator->setBottom(low);
                validator->setTop(high);
            }
            return validator;
        }
        case EditMask::MASK_SIGNED_INT:
        case EditMask::MASK_UNSIGNED_INT:
        {
            auto* validator = new MyQIntValidator(mask, control, widget);
            if (ranged)
                validator->setRange(low, high);
            return validator;
        }
        case EditMask::MASK_CUSTOM: return new MyCustomQValidator(mask, control, widget);
        default: return nullptr;
    }
}

bool EditMaskValidator::InstallOnLineEdit(QLineEdit* edit)
{
    if (edit == nullptr || m_Validator == nullptr)
        return false;
    // Qt does not take ownership here, so the validator still lives as long as its parent widget.
    edit->setValidator(m_Validator);
    return true;
}

bool EditMaskValidator::InstallOnComboBox(QComboBox* box)
{
    if (box == nullptr || m_Validator == nullptr)
        return false;
    box->setValidator(m_Validator);
    return true;
}
