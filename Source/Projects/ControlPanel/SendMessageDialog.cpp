#include "Projects/ControlPanel/SendMessageDialog.h"

#include "Gui/Controls/EditControl.h"
#include "Projects/ControlPanel/ControlPanelResources.h"
#include "Projects/ControlPanel/QVDialogCommands.h"

SendMessageDialog::SendMessageDialog(GuiWindow* parent) : GuiDialog(ControlPanelForm::IDD_SEND_MESSAGE_DIALOG, parent)
{
}

SendMessageDialog::~SendMessageDialog() = default;

void SendMessageDialog::OnInitDialog()
{
    m_Edit.Reset(new EditControl(this, this, ControlId(IDC_MESSAGE_EDIT)));
    UpdateOkButton();
}

bool SendMessageDialog::SetInitialFocus()
{
    if (!m_Edit.Get())
        return false;
    m_Edit.Get()->SetFocus();
    return true;
}

void SendMessageDialog::OnTextChanged(EditControl* edit)
{
    if (edit == m_Edit.Get())
        UpdateOkButton();
}

bool SendMessageDialog::OnCommandId(int id)
{
    return HandleOkOrCancelCommand(*this, id, [this] {
        m_Message = m_Edit.Get() ? m_Edit.Get()->GetText().Trim() : Kel::String();
        return true;
    });
}

void SendMessageDialog::UpdateOkButton()
{
    if (m_Edit.Get())
        EnableControl(ControlId(kOkId), !m_Edit.Get()->GetText().Trim().IsEmpty());
}
