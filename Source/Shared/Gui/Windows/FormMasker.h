// The form-mask step of dialogs: the "KelMask" properties of a form's line edits become
// masked text fields. The controls layer makes those fields, so this layer offers a
// registration point that RegisterGuiControls fills; dialogs run it right after their
// own initialisation and keep the list it returns while they live. GUI thread only.
#pragma once

class GuiWindow;

// The masked fields made for one form; deleting it deletes them.
class IFormMaskList
{
public:
    virtual ~IFormMaskList() {}
};

// Masks the fields of the window's form that its own code did not wrap; a list the
// caller owns, or null when no field was masked.
typedef IFormMaskList* (*FormMaskerFunction)(GuiWindow* dialog);

// Null removes the masker.
void SetFormMasker(FormMaskerFunction masker);
// The registered masker run over the window; null when none is registered, for a null
// window, or when it masked nothing.
IFormMaskList* MaskFormEditControls(GuiWindow* dialog);
