// MaskedResourceEditControlList: the masked fields the dialog masker made for a form;
// it owns them, and a dialog keeps it until it goes (IFormMaskList).
#pragma once

#include "Gui/Windows/FormMasker.h"
#include "Utils/TOwnedPtrVector.h"

#include <cstdint>

class MaskedEditControl;

class MaskedResourceEditControlList : public IFormMaskList
{
public:
    MaskedResourceEditControlList() = default;
    ~MaskedResourceEditControlList() override;

    // Takes the control.
    void Add(MaskedEditControl* control);
    bool IsEmpty() const { return m_Controls.GetCount() == 0; }
    int64_t GetCount() const { return m_Count; }
    // Null outside the list.
    MaskedEditControl* GetAt(int64_t index) const;

private:
    TOwnedPtrVector<MaskedEditControl> m_Controls;
    int64_t m_Count = 0;
};
