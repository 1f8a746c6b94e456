#include "Projects/ControlPanel/SetHostDialog.h"

#include "Gui/Controls/EditControl.h"
#include "Gui/Controls/GuiCheckBox.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/ControlPanelResources.h"
#include "Projects/ControlPanel/QVAddressText.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVDialogCommands.h"
#include "Projects/ControlPanel/QVServerConnection.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QuorvisManager.h"
#include "Utils/ResId.h"

namespace {

const wchar_t kLocalHost[] = L"127.0.0.1";

} // namespace

SetHostDialog::SetHostDialog(GuiWindow* parent, QVControlPanelApp* application) :
    GuiDialog(ControlPanelForm::IDD_SET_HOST, parent),
    m_Application(application)
{
}

SetHostDialog::~SetHostDialog() = default;

void SetHostDialog::OnInitDialog()
{
    QVServerAddress current;
    if (m_Application && m_Application->GetManager())
        current = m_Application->GetManager()->GetAddress();
    const Kel::String host = FromUTF8(current.GetHost());

    m_HostEdit.Reset(new EditControl(this, this, ControlId(IDC_HOST_EDIT)));
    m_HostEdit.Get()->SetText(host);
    m_PortEdit.Reset(new EditControl(this, this, ControlId(IDC_PORT_EDIT)));
    m_PortEdit.Get()->SetText(Kel::String::FromInt(current.GetPort()));
    m_LocalCheckBox.Reset(new GuiCheckBox(this, ControlId(IDC_LOCALHOST_CHECKBOX)));
    m_LocalCheckBox.Get()->SetChecked(IsLocalHostAddress(host));
    UpdateControls();
}

void SetHostDialog::OnTextChanged(EditControl*)
{
    UpdateControls();
}

bool SetHostDialog::OnCommandId(int id)
{
    if (id == IDC_LOCALHOST_CHECKBOX)
    {
        UpdateControls();
        return true;
    }
    return HandleOkOrCancelCommand(*this, id, [this] { return Apply(); });
}

void SetHostDialog::UpdateControls()
{
    if (!m_HostEdit.Get() || !m_PortEdit.Get() || !m_LocalCheckBox.Get())
        return;
    const bool local = m_LocalCheckBox.Get()->IsChecked();
    EnableControl(ControlId(kOkId),
                  !m_HostEdit.Get()->GetText().Trim().IsEmpty() && IsValidPortText(m_PortEdit.Get()->GetText()));
    m_HostEdit.Get()->Enable(!local);
}

bool SetHostDialog::Apply()
{
    if (!m_Application)
        return false;
    const Kel::String host =
        m_LocalCheckBox.Get()->IsChecked() ? Kel::String(kLocalHost) : m_HostEdit.Get()->GetText().Trim();
    QVServerStatus status;
    if (SwitchManagedServer(m_Application, host + Kel::String(L":") + m_PortEdit.Get()->GetText(), kReplyTimeoutSeconds,
                            status))
        return true;
    // A valid status in the stopped state needs no words: the server answered.
    if (!status.m_Valid)
        ShowMessage(Kel::String(ResId(IsOtherProtocolVersion(status)
                                          ? ControlPanelString::IDS_DIFFERENT_QV_VERSION
                                          : ControlPanelString::IDS_ERROR_WHILE_CONNECTING_TO_SERVER)));
    return false;
}
