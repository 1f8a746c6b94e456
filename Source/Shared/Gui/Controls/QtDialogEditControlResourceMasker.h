// QtDialogEditControlResourceMasker: the form-mask step of a dialog: every line edit of
// the dialog's form with a "KelMask" property that no edit control of the dialog's own
// code applied gets a MaskedEditControl (the dialog as its callback when it is an
// EditControlCallback); the property is removed from every line edit it visits. The
// masker owns the fields it made until the list is released.
#pragma once

#include "Gui/Controls/IQtEditControlResourceMasker.h"
#include "Gui/Windows/FormMasker.h"
#include "Utils/TOwnedPtr.h"

class GuiWindow;
class MaskedResourceEditControlList;

class QtDialogEditControlResourceMasker : public IQtEditControlResourceMasker
{
public:
    explicit QtDialogEditControlResourceMasker(GuiWindow* dialog);
    ~QtDialogEditControlResourceMasker() override;

    // True when the list holds a field.
    bool MaskEditControls();
    // The caller owns the list; the masker then holds none.
    MaskedResourceEditControlList* ReleaseEditControlList();

    // Without kind an integer mask, signed only for a range with a negative bound.
    void MaskControl(QObject* lineEdit, const ControlId& id, std::optional<int> kind,
                     std::optional<ResourceMaskRange> range) override;

private:
    GuiWindow* m_Dialog;
    TOwnedPtr<MaskedResourceEditControlList> m_List;
};

// The masker that RegisterGuiControls registers with the window layer (SetFormMasker).
IFormMaskList* MaskDialogForm(GuiWindow* dialog);
