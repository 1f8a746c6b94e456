#include "Projects/ControlPanel/ChangePasswordDialog.h"

#include "Gui/Controls/EditControl.h"
#include "Projects/ControlPanel/ControlPanelResources.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVDialogCommands.h"
#include "Projects/ControlPanel/TeacherPasswordText.h"
#include "Protocol/QuorvisManager.h"
#include "Utils/MD5.h"

namespace {

const wchar_t kMismatch[] = L"The new passwords you have entered do not match";
const wchar_t kUnchanged[] = L"The password you have entered is no different to the current password";
const wchar_t kChanged[] = L"The teacher password has been changed";
const wchar_t kWrongCurrent[] = L"The current password you have entered is invalid. The password has not been changed";
const wchar_t kUnexpected[] = L"An unexpected error occured while changing the teacher password";

} // namespace

ChangePasswordDialog::ChangePasswordDialog(GuiWindow* parent, QVControlPanelApp* application) :
    GuiDialog(ControlPanelForm::IDD_CHANGE_PASSWORD_DIALOG, parent),
    m_Application(application)
{
}

ChangePasswordDialog::~ChangePasswordDialog() = default;

void ChangePasswordDialog::OnInitDialog()
{
    m_CurrentEdit.Reset(new EditControl(this, this, ControlId(IDC_CURRENT_PASSWORD_EDIT)));
    m_NewEdit.Reset(new EditControl(this, this, ControlId(IDC_NEW_PASSWORD_EDIT)));
    m_ConfirmEdit.Reset(new EditControl(this, this, ControlId(IDC_CONFIRM_PASSWORD_EDIT)));
    UpdateOkButton();
}

bool ChangePasswordDialog::SetInitialFocus()
{
    if (!m_CurrentEdit.Get())
        return false;
    m_CurrentEdit.Get()->SetFocus();
    return true;
}

void ChangePasswordDialog::OnTextChanged(EditControl*)
{
    UpdateOkButton();
}

bool ChangePasswordDialog::OnCommandId(int id)
{
    return HandleOkOrCancelCommand(*this, id, [this] { return Check() && Submit(); });
}

void ChangePasswordDialog::UpdateOkButton()
{
    if (!m_CurrentEdit.Get() || !m_NewEdit.Get() || !m_ConfirmEdit.Get())
        return;
    EnableControl(ControlId(kOkId), !m_CurrentEdit.Get()->GetText().Trim().IsEmpty() &&
                                        !m_NewEdit.Get()->GetText().Trim().IsEmpty() &&
                                        !m_ConfirmEdit.Get()->GetText().Trim().IsEmpty());
}

bool ChangePasswordDialog::Check()
{
    const Kel::String current = m_CurrentEdit.Get()->GetText();
    const Kel::String typedNew = m_NewEdit.Get()->GetText();
    if (m_ConfirmEdit.Get()->GetText() != typedNew)
    {
        ShowMessage(kMismatch);
        return false;
    }
    if (typedNew == current)
    {
        ShowMessage(kUnchanged);
        return false;
    }
    // A NUL would cut the password where it stands: refused like a character the code
    // page lacks.
    const bool heldNul =
        m_CurrentEdit.Get()->HoldsNul() || m_NewEdit.Get()->HoldsNul() || m_ConfirmEdit.Get()->HoldsNul();
    if (heldNul || !TeacherPasswordText::ToCodePage1252(current, m_CurrentPassword) ||
        !TeacherPasswordText::ToCodePage1252(typedNew, m_NewPassword))
    {
        ShowMessage(TeacherPasswordText::UnrepresentableMessage());
        return false;
    }
    return true;
}

bool ChangePasswordDialog::Submit()
{
    QuorvisManagerClient* client =
        m_Application && m_Application->GetManager() ? m_Application->GetManager()->GetClient() : nullptr;
    bool wrongPassword = false;
    if (client &&
        client->SetTeacherPassword(MD5Hex(m_CurrentPassword).c_str(), MD5Hex(m_NewPassword).c_str(), wrongPassword))
    {
        ShowMessage(kChanged);
        return true;
    }
    ShowMessage(wrongPassword ? kWrongCurrent : kUnexpected);
    return false;
}
