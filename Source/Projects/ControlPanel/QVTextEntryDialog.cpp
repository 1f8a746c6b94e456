/*
 * Runs a dialog around one edit control: opening makes and fills it, each change of its text
 * decides again whether OK is enabled, and OK stores the text through the virtual AcceptText.
 */
#include "Projects/ControlPanel/QVTextEntryDialog.h"

#include "Gui/Controls/EditControl.h"
#include "Projects/ControlPanel/QVDialogCommands.h"

QVTextEntryDialog::QVTextEntryDialog(int formId, int editId, GuiWindow* parent, const Kel::String& text) :
    GuiDialog(formId, parent),
    m_EditId(editId),
    m_Text(text)
{
}

QVTextEntryDialog::~QVTextEntryDialog() = default;

void QVTextEntryDialog::OnInitDialog()
{
    m_Edit.Reset(new EditControl(this, this, ControlId(m_EditId)));
    if (!m_Text.IsEmpty())
        m_Edit.Get()->SetText(m_Text);
    // An empty start text is not set above, so OK gets its first state here.
    UpdateOkButton();
}

bool QVTextEntryDialog::SetInitialFocus()
{
    if (!m_Edit.Get())
        return false;
    m_Edit.Get()->SetFocus();
    return true;
}

void QVTextEntryDialog::OnTextChanged(EditControl* edit)
{
    if (edit == m_Edit.Get())
        UpdateOkButton();
}

bool QVTextEntryDialog::OnCommandId(int id)
{
    return HandleOkOrCancelCommand(*this, id, [this] {
        m_Text = AcceptText(m_Edit.Get() ? m_Edit.Get()->GetText() : Kel::String());
        return true;
    });
}

void QVTextEntryDialog::UpdateOkButton()
{
    // The trim serves the test only: " a " enables OK and reaches AcceptText with its blanks.
    if (m_Edit.Get())
        EnableControl(ControlId(kOkId), !m_Edit.Get()->GetText().Trim().IsEmpty());
}
