// SetHostDialog: the "Set Quorvis Address" dialog (form 3001). The user types a host and
// a port, or ticks "this machine" for 127.0.0.1; OK switches the panel to that server
// and keeps it only when it answers a status request in its running or configuring
// state. Otherwise the previous server is reconnected, a message says why when the
// server did not answer, and the dialog stays open for another try. OK is enabled only
// for a host of more than blanks and a port of 1 to 65535. Run with DoModal, on the
// stack of its caller. GUI thread only.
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
    };
    // How long the new server has to answer its first status request.
    static constexpr int kReplyTimeoutSeconds = 5;

    // Neither is owned; the application's manager gives the address shown first.
    SetHostDialog(GuiWindow* parent, QVControlPanelApp* application);
    ~SetHostDialog() override;

    void OnInitDialog() override;
    void OnTextChanged(EditControl* edit) override;
    bool OnCommandId(int id) override;

private:
    void UpdateControls();
    // Switches to the typed server; false (old server back) when it does not answer.
    bool Apply();

    QVControlPanelApp* m_Application;
    TOwnedPtr<EditControl> m_HostEdit;
    TOwnedPtr<EditControl> m_PortEdit;
    TOwnedPtr<GuiCheckBox> m_LocalCheckBox;
};
