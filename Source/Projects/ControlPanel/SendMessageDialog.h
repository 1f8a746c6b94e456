// SendMessageDialog: the "Send Message" dialog (form 105) that asks for the one line sent
// to the selected clients. OK is enabled only for more than blanks; the message kept is
// the text without leading and trailing blanks. Run with DoModal. GUI thread only.
#pragma once

#include "Gui/Controls/EditControlCallback.h"
#include "Gui/Windows/GuiDialog.h"
#include "Utils/KelString.h"
#include "Utils/TOwnedPtr.h"

class EditControl;

class SendMessageDialog : public GuiDialog, public EditControlCallback
{
public:
    enum : int
    {
        IDC_MESSAGE_EDIT = 1019,
    };

    // The parent (null allowed) is not owned.
    explicit SendMessageDialog(GuiWindow* parent);
    ~SendMessageDialog() override;

    // The trimmed text accepted with OK; empty before OK.
    const Kel::String& GetMessage() const { return m_Message; }

    void OnInitDialog() override;
    bool SetInitialFocus() override;
    void OnTextChanged(EditControl* edit) override;
    bool OnCommandId(int id) override;

private:
    void UpdateOkButton();

    Kel::String m_Message;
    TOwnedPtr<EditControl> m_Edit;
};
