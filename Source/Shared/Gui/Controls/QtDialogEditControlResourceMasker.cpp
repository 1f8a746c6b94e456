/*
 * Turns the mask properties on a dialog's line edits into masked edit controls gathered in one
 * list. MaskEditControls walks the form's child widgets and has each unclaimed property parsed and
 * applied, while MaskControl adds one field to the list. MaskDialogForm runs the whole step and
 * hands over the list, or null when no field was made.
 */
#include "Gui/Controls/QtDialogEditControlResourceMasker.h"

#include "Gui/Controls/EditControlCallback.h"
#include "Gui/Controls/MaskedEditControl.h"
#include "Gui/Controls/MaskedResourceEditControlList.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QLineEdit>

QtDialogEditControlResourceMasker::QtDialogEditControlResourceMasker(GuiWindow* dialog) :
    m_Dialog(dialog),
    m_List(new MaskedResourceEditControlList)
{
}

QtDialogEditControlResourceMasker::~QtDialogEditControlResourceMasker() = default;

bool QtDialogEditControlResourceMasker::MaskEditControls()
{
    if (QWidget* root = GetQWidget(m_Dialog))
    {
        QObjectList widgets;
        CollectChildWidgets(root, widgets);
        for (QObject* widget : widgets)
        {
            auto* edit = qobject_cast<QLineEdit*>(widget);
            if (edit == nullptr)
                continue;
            const Kel::String text = ReadMaskProperty(edit);
            // An invalid QVariant removes a dynamic property. This comes before the marker test,
            // so fields already claimed by their own control lose it too.
            edit->setProperty(kMaskProperty, QVariant());
            if (!text.IsEmpty() && text.Find(kMaskWrappedMarker) < 0)
                ParseAndApplyMask(edit, text);
        }
    }
    return m_List.Get() != nullptr && !m_List.Get()->IsEmpty();
}

MaskedResourceEditControlList* QtDialogEditControlResourceMasker::ReleaseEditControlList()
{
    return m_List.Release();
}

void QtDialogEditControlResourceMasker::MaskControl(QObject* lineEdit, const ControlId& id, std::optional<int> kind,
                                                    std::optional<ResourceMaskRange> range)
{
    auto* edit = qobject_cast<QLineEdit*>(lineEdit);
    if (edit == nullptr)
        return;
    // Without a kind, a range of -5 to 10 gives a signed mask; 0 to 10, or no range, an unsigned
    // one.
    const bool negative = range && (range->m_Low < 0 || range->m_High < 0);
    EditMask mask(kind ? *kind : negative ? EditMask::MASK_SIGNED_INT : EditMask::MASK_UNSIGNED_INT);
    if (range)
        SetRangeOnMask(mask, *range);
    if (m_List.Get() == nullptr)
        m_List.Reset(new MaskedResourceEditControlList);
    auto* callback = dynamic_cast<EditControlCallback*>(m_Dialog);
    m_List.Get()->Add(new MaskedEditControl(m_Dialog, callback, GuiWidgetHandle(edit), id, mask));
}

IFormMaskList* MaskDialogForm(GuiWindow* dialog)
{
    QtDialogEditControlResourceMasker masker(dialog);
    // The masker is local and deletes a list it still holds, so a filled one must be released
    // before returning.
    return masker.MaskEditControls() ? masker.ReleaseEditControlList() : nullptr;
}
