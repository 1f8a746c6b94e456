/*
 * Lets the user point the panel at another server by host and port. The fields open with the
 * manager's current address, and each edit or click on the check box decides again what is
 * enabled. OK joins host and port into one address text, probes that server while the connecting
 * label shows, and hands address and probe result to SwitchManagedServer; if that returns false,
 * the reason is shown.
 */
#include "Projects/ControlPanel/SetHostDialog.h"

#include "Gui/Controls/EditControl.h"
#include "Gui/Controls/GuiCheckBox.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/ControlPanelResources.h"
#include "Projects/ControlPanel/QVAddressText.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVDialogCommands.h"
#include "Projects/ControlPanel/QVFailureReport.h"
#include "Projects/ControlPanel/QVServerAddressSetting.h"
#include "Projects/ControlPanel/QVServerConnection.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QuorvisManager.h"

#include <initializer_list>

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
    // Without an application or a manager the fields show what a default QVServerAddress holds.
    if (m_Application && m_Application->GetManager())
        current = m_Application->GetManager()->GetAddress();
    const Kel::String host = FromUTF8(current.GetHost());

    m_HostEdit.Reset(new EditControl(this, this, ControlId(IDC_HOST_EDIT)));
    m_HostEdit.Get()->SetText(host);
    m_PortEdit.Reset(new EditControl(this, this, ControlId(IDC_PORT_EDIT)));
    m_PortEdit.Get()->SetText(Kel::String::FromInt(current.GetPort()));
    m_LocalCheckBox.Reset(new GuiCheckBox(this, ControlId(IDC_LOCALHOST_CHECKBOX)));
    m_LocalCheckBox.Get()->SetChecked(IsLocalHostAddress(host));
    ShowControl(ControlId(IDC_CONNECTING_STATIC), false);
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
    // OnInitDialog makes the controls one by one, so a text change reported before the last exists
    // is ignored; its closing call sets the first state.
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
    const Kel::String address = host + Kel::String(L":") + m_PortEdit.Get()->GetText();
    ShowConnecting(true);
    const QVServerProbe probe = ProbeBesideEvents(QVServerAddressSetting::Parse(address), kReplyTimeoutSeconds);
    // Comes before each return below, so the controls are usable again whether the switch works or
    // fails.
    ShowConnecting(false);
    // Closed meanwhile (Escape): the panel stays as it was.
    if (!IsVisible())
        return false;
    if (SwitchManagedServer(m_Application, address, probe))
        return true;
    ShowFailure(this, DescribeProbeFailure(probe));
    return false;
}

void SetHostDialog::ShowConnecting(bool connecting)
{
    ShowControl(ControlId(IDC_CONNECTING_STATIC), connecting);
    for (const int id : std::initializer_list<int>{IDC_HOST_EDIT, IDC_PORT_EDIT, IDC_LOCALHOST_CHECKBOX, kCancelId})
        EnableControl(ControlId(id), !connecting);
    // The loop above enables the host field even when the box is checked. UpdateControls must
    // therefore run after it, to grey that field again and to decide OK from the texts.
    if (connecting)
        EnableControl(ControlId(kOkId), false);
    else
        UpdateControls();
}
