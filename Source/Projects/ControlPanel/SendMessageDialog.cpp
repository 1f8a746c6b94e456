/*
 * Opens the text entry dialog on the message form with an empty text.
 */
#include "Projects/ControlPanel/SendMessageDialog.h"

#include "Projects/ControlPanel/ControlPanelResources.h"

SendMessageDialog::SendMessageDialog(GuiWindow* parent) :
    QVTextEntryDialog(ControlPanelForm::IDD_SEND_MESSAGE_DIALOG, IDC_MESSAGE_EDIT, parent, Kel::String())
{
}
