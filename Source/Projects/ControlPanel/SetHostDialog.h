// SetHostDialog: the "Set Quorvis Address" dialog (form 3001). The user types a host and
// a port, or ticks "this machine" for 127.0.0.1; OK asks that server for its status
// first, beside the GUI thread, and switches the panel to it only when it answers in its
// running or configuring state (the switch itself waits on nothing). Otherwise the panel stays with its server, a message says why (the host not
// found, no answer within the wait, this computer not on the server's manager list, or
// another protocol version), and the dialog stays open for another try. While it asks,
// the dialog says it is connecting, keeps painting and takes no input. OK is enabled
// only for a host of more than blanks and a port of 1 to 65535. Run with DoModal, on
// the stack of its caller. GUI thread only.
#pragma once

#include "Gui/Controls/EditControlCallback.h"
#include "Gui/Windows/GuiDialog.h"
#include "Utils/TOwnedPtr.h"

class EditControl;
class GuiCheckBox;
class QVControlPanelApp;

class SetHostDialog : public GuiDialog, public EditControlCallback
{
public:
    enum : int
    {
        IDC_HOST_EDIT = 1002,
        IDC_PORT_EDIT = 1004,
        IDC_LOCALHOST_CHECKBOX = 1020,
        IDC_CONNECTING_STATIC = 1007,
    };
    // How long the new server has to answer its status request: a server on the local
    // network answers within milliseconds, a busy one well within this.
    static constexpr int kReplyTimeoutSeconds = 2;

    // Neither is owned; the application's manager gives the address shown first.
    SetHostDialog(GuiWindow* parent, QVControlPanelApp* application);
    ~SetHostDialog() override;

    void OnInitDialog() override;
    void OnTextChanged(EditControl* edit) override;
    bool OnCommandId(int id) override;

private:
    void UpdateControls();
    // Switches to the typed server; false (and the reason shown) when it does not answer.
    bool Apply();
    // The connecting label shown and the input greyed while the server is asked.
    void ShowConnecting(bool connecting);

    QVControlPanelApp* m_Application;
    TOwnedPtr<EditControl> m_HostEdit;
    TOwnedPtr<EditControl> m_PortEdit;
    TOwnedPtr<GuiCheckBox> m_LocalCheckBox;
};
