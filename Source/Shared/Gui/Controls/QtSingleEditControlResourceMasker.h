// QtSingleEditControlResourceMasker: applies the "KelMask" property of one edit
// control's line edit when the control is made, and marks the property "<wrapped>" so
// that the dialog's masker leaves the field to the control. A masked edit control takes
// the property's kind in place of its mask, and its range only when its mask was
// numeric; a plain edit control gets a validator of the kind alone.
#pragma once

#include "Gui/Controls/IQtEditControlResourceMasker.h"

class EditControl;

class QtSingleEditControlResourceMasker : public IQtEditControlResourceMasker
{
public:
    explicit QtSingleEditControlResourceMasker(EditControl* control) : m_Control(control) {}

    // True when the property gave a mask.
    bool MaskEditControl();

    void MaskControl(QObject* lineEdit, const ControlId& id, std::optional<int> kind,
                     std::optional<ResourceMaskRange> range) override;

private:
    EditControl* m_Control;
};
