// MaskedEditControl: an edit control that keeps an edit mask and installs the mask's
// validator on its line edit. A "KelMask" property of the form's field is applied over
// the constructor's mask (QtSingleEditControlResourceMasker). GUI thread only.
#pragma once

#include "Gui/Controls/EditControl.h"
#include "Gui/Controls/EditMask.h"

class MaskedEditControl : public EditControl
{
public:
    MaskedEditControl(GuiWindow* parent, EditControlCallback* callback, const ControlId& id, const EditMask& mask);
    // A new field in the parent's widget, as EditControl's code-made constructor.
    MaskedEditControl(GuiWindow* parent, EditControlCallback* callback, const ControlId& id, const Kel::String& text,
                      int x, int y, int width, int height, unsigned style, const EditMask& mask);
    // Over the given field, marked with the id: the dialog masker's form.
    MaskedEditControl(GuiWindow* parent, EditControlCallback* callback, const GuiWidgetHandle& widget,
                      const ControlId& id, const EditMask& mask);

    const EditMask& GetMask() const { return m_Mask; }
    // Installs the mask's validator; false without line edit or when the mask needs none.
    bool ApplyMask(const EditMask& mask);
    // Keeps and applies a mask that differs from the present one (false, nothing done,
    // for an equal one). A mask of kind MASK_NONE removes the field's validator.
    bool SetMask(const EditMask& mask);
    // A negative length counts as 0.
    void SetMaxLength(int length);
    // Brings a line edit's text into the mask's range: no number or below: the low
    // bound; above: the high bound. Nothing without validator or usable range; the
    // callback hears nothing of it.
    virtual void ClampNumericText();

private:
    void Construct();

    EditMask m_Mask;
};

// A new field over the form's line edit, owned by the caller, that drops the characters
// a file name cannot hold (\ / : * ? " < > | %) as they are typed.
MaskedEditControl* CreateFileNameEditControl(GuiWindow* parent, EditControlCallback* callback, const ControlId& id);
