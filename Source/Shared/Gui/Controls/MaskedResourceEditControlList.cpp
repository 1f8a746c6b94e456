/*
 * Owns the controls in a vector and keeps a separate count beside it, which Add and the destructor
 * change together.
 */
#include "Gui/Controls/MaskedResourceEditControlList.h"

#include "Gui/Controls/MaskedEditControl.h"

MaskedResourceEditControlList::~MaskedResourceEditControlList()
{
    m_Controls.Clear();
    m_Count = 0;
}

void MaskedResourceEditControlList::Add(MaskedEditControl* control)
{
    m_Controls.Append(control);
    ++m_Count;
}

MaskedEditControl* MaskedResourceEditControlList::GetAt(int64_t index) const
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || static_cast<size_t>(index) >= m_Controls.GetCount())
        return nullptr;
    return m_Controls.GetAt(static_cast<size_t>(index));
}
