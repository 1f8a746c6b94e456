/*
 * Asks for a port and keeps the typed one only on OK. A change of the field's text runs
 * OnTextChanged, which sets OK's state through ReadPort, and OnCommandId reads the field again
 * before it stores the port and ends the dialog.
 */
#include "Projects/ControlPanel/NewPortDialog.h"

#include "Gui/Controls/EditControl.h"
#include "Projects/ControlPanel/ControlPanelResources.h"
#include "Protocol/QVServerVariables.h"

NewPortDialog::NewPortDialog(GuiWindow* parent, int port) :
    GuiDialog(ControlPanelForm::IDD_NEW_PORT_DIALOG, parent),
    m_Port(port)
{
}

NewPortDialog::~NewPortDialog() = default;

int NewPortDialog::PortFromText(const Kel::String& text)
{
    // The length is tested before the conversion, so a long run of digits never reaches ToInt.
    if (text.IsEmpty() || !text.IsAllDigits() || text.GetLength() > QVVariableLimits::kMaxPortDigits)
        return 0;
    const int port = text.ToInt();
    return port >= QVVariableLimits::kMinPort && port <= QVVariableLimits::kMaxPort ? port : 0;
}

int NewPortDialog::ReadPort()
{
    return m_Edit.Get() ? PortFromText(m_Edit.Get()->GetText()) : 0;
}

void NewPortDialog::OnInitDialog()
{
    m_Edit.Reset(new EditControl(this, this, ControlId(IDC_NEW_PORT_EDIT)));
    // SetText reports the change once, which sets OK's state.
    m_Edit.Get()->SetText(Kel::String::FromInt(m_Port));
}

bool NewPortDialog::SetInitialFocus()
{
    if (m_Edit.Get() == nullptr)
        return false;
    m_Edit.Get()->SetFocus();
    return true;
}

void NewPortDialog::OnTextChanged(EditControl* edit)
{
    // m_Edit is set before OnInitDialog fills the field, so this comparison holds for the opening
    // text too.
    if (edit == m_Edit.Get())
        EnableControl(ControlId(kOkId), ReadPort() > 0);
}

bool NewPortDialog::OnCommandId(int id)
{
    if (id == kOkId)
    {
        // Return in the field reaches here even while OK is disabled.
        if (ReadPort() <= 0)
            return true;
        m_Port = ReadPort();
        EndDialog(true);
        return true;
    }
    if (id == kCancelId)
    {
        EndDialog(false);
        return true;
    }
    return false;
}
