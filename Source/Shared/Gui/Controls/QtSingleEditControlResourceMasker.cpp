/*
 * Applies the mask property of one control's line edit and then marks it as claimed.
 * MaskEditControl reads and parses the text; MaskControl puts the result on the control, by a new
 * mask or by a validator.
 */
#include "Gui/Controls/QtSingleEditControlResourceMasker.h"

#include "Gui/Controls/EditMaskValidator.h"
#include "Gui/Controls/MaskedEditControl.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <QLineEdit>

bool QtSingleEditControlResourceMasker::MaskEditControl()
{
    QLineEdit* edit = m_Control->GetQLineEdit();
    if (edit == nullptr)
        return false;
    const Kel::String text = ReadMaskProperty(edit);
    if (text.IsEmpty())
        return false;
    const bool applied = ParseAndApplyMask(edit, text);
    // The test keeps the marker from being appended again when the property already carries it.
    if (applied && text.Find(kMaskWrappedMarker) < 0)
        edit->setProperty(kMaskProperty, ToQString(text + L" " + kMaskWrappedMarker));
    return applied;
}

void QtSingleEditControlResourceMasker::MaskControl(QObject* lineEdit, const ControlId&, std::optional<int> kind,
                                                    std::optional<ResourceMaskRange> range)
{
    // Still an EditControl while its MaskedEditControl is being made.
    if (auto* masked = dynamic_cast<MaskedEditControl*>(m_Control))
    {
        EditMask mask = masked->GetMask();
        // Read before the kind replaces the mask, since the old mask decides whether the range
        // counts. The comparison relies on the numeric kinds coming first in the enumeration.
        const bool wasNumeric = mask.GetKind() <= EditMask::MASK_UNSIGNED_REAL;
        if (kind)
            mask = EditMask(*kind);
        if (range && wasNumeric)
            SetRangeOnMask(mask, *range);
        masked->SetMask(mask);
        return;
    }
    if (kind)
        EditMaskValidator(EditMask(*kind), m_Control).InstallOnLineEdit(qobject_cast<QLineEdit*>(lineEdit));
}
