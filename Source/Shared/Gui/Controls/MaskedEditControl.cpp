/*
 * Binds an edit mask to a line edit. The constructors store the mask and share Construct, which
 * installs its validator; SetMask swaps the mask later, and ClampNumericText reads the range from
 * the stored one.
 */
#include "Gui/Controls/MaskedEditControl.h"

#include "Gui/Controls/EditMaskValidator.h"

#include <QLineEdit>
#include <algorithm>

MaskedEditControl::MaskedEditControl(GuiWindow* parent, EditControlCallback* callback, const ControlId& id,
                                     const EditMask& mask) :
    EditControl(parent, callback, id),
    m_Mask(mask)
{
    Construct();
}

MaskedEditControl::MaskedEditControl(GuiWindow* parent, EditControlCallback* callback, const ControlId& id,
                                     const Kel::String& text, int x, int y, int width, int height, unsigned style,
                                     const EditMask& mask) :
    EditControl(parent, callback, id, text, x, y, width, height, style),
    m_Mask(mask)
{
    Construct();
}

MaskedEditControl::MaskedEditControl(GuiWindow* parent, EditControlCallback* callback, const GuiWidgetHandle& widget,
                                     const ControlId& id, const EditMask& mask) :
    EditControl(parent, callback, widget, id),
    m_Mask(mask)
{
    Construct();
}

void MaskedEditControl::Construct()
{
    // The constructor's mask goes in first so that the form's property, coming second, has the
    // last word.
    ApplyMask(m_Mask);
    // The form's property, applied while this was an EditControl, now meets the mask.
    ApplyResourceMask();
}

// Leaves m_Mask alone: GetMask and ClampNumericText go on using the stored mask. SetMask both
// stores and applies.
bool MaskedEditControl::ApplyMask(const EditMask& mask)
{
    QLineEdit* edit = GetQLineEdit();
    if (edit == nullptr)
        return false;
    return EditMaskValidator(mask, this).InstallOnLineEdit(edit);
}

bool MaskedEditControl::SetMask(const EditMask& mask)
{
    if (mask == m_Mask)
        return false;
    // Stored even when there is no line edit, so a false result does not always mean that the mask
    // stayed the same.
    m_Mask = mask;
    QLineEdit* edit = GetQLineEdit();
    // Such a mask has no validator to put in place of the old one, so the old one is taken off
    // here.
    if (edit != nullptr && mask.GetKind() == EditMask::MASK_NONE)
        edit->setValidator(nullptr);
    return ApplyMask(m_Mask);
}

void MaskedEditControl::SetMaxLength(int length)
{
    if (QLineEdit* edit = GetQLineEdit())
        edit->setMaxLength(std::max(length, 0));
}

void MaskedEditControl::ClampNumericText()
{
    QLineEdit* edit = GetQLineEdit();
    int low = 0;
    int high = 0;
    if (edit == nullptr || edit->validator() == nullptr || !m_Mask.GetRange(&low, &high))
        return;
    bool isNumber = false;
    // Read as a double, so that a number too large for int still compares as above the range. With
    // a range of 1 to 100, "250" becomes "100", an empty text becomes "1" and "007" stays as
    // typed.
    const double value = edit->text().toDouble(&isNumber);
    QString text = edit->text();
    // Written so that NaN counts as below.
    if (!isNumber || !(value >= low))
        text = QString::number(low);
    else if (value > high)
        text = QString::number(high);
    // setText would move the cursor to the end, so a text already in range is not set again.
    if (text != edit->text())
        edit->setText(text);
}

MaskedEditControl* CreateFileNameEditControl(GuiWindow* parent, EditControlCallback* callback, const ControlId& id)
{
    static const Kel::String refused(L"\\/:*?\"<>|%");
    return new MaskedEditControl(parent, callback, id, EditMask(refused, false, true));
}
