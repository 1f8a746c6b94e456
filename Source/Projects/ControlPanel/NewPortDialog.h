// NewPortDialog: asks for the port the managed server is to move to (form 3003). The
// field opens with the current port; OK is enabled only while the field holds a port
// the server can take (1 to 65535), and confirming keeps it. Run it with DoModal.
// GUI thread only.
#pragma once

#include "Gui/Controls/EditControlCallback.h"
#include "Gui/Windows/GuiDialog.h"
#include "Utils/TOwnedPtr.h"

class EditControl;

class NewPortDialog : public GuiDialog, public EditControlCallback
{
public:
    static constexpr int IDC_NEW_PORT_EDIT = 1015;

    // The parent (null allowed) is not owned. port: shown in the field, and the answer
    // of GetPort until OK; -1 (a failed read) shows "-1" with OK disabled.
    NewPortDialog(GuiWindow* parent, int port);
    ~NewPortDialog() override;

    // The constructor's port, or the one confirmed with OK.
    int GetPort() const { return m_Port; }
    // The field's port; 0 when the field is empty, holds anything but decimal digits or
    // a number outside 1 to 65535.
    int ReadPort();
    // As ReadPort, for any text.
    static int PortFromText(const Kel::String& text);

    void OnInitDialog() override;
    bool SetInitialFocus() override;
    bool OnCommandId(int id) override;
    void OnTextChanged(EditControl* edit) override;

private:
    int m_Port;
    TOwnedPtr<EditControl> m_Edit;
};
