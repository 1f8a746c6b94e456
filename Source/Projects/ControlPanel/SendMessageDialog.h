// SendMessageDialog: the "Send Message" dialog (form 105) that asks for the one line sent
// to the selected clients. OK is enabled only for more than blanks; the message kept is
// the text without leading and trailing blanks. Run with DoModal. GUI thread only.
#pragma once

#include "Projects/ControlPanel/QVTextEntryDialog.h"

class SendMessageDialog : public QVTextEntryDialog
{
public:
    enum : int
    {
        IDC_MESSAGE_EDIT = 1019,
    };

    // The parent (null allowed) is not owned.
    explicit SendMessageDialog(GuiWindow* parent);

    // The trimmed text accepted with OK; empty before OK.
    const Kel::String& GetMessage() const { return GetText(); }

protected:
    Kel::String AcceptText(const Kel::String& typed) const override { return typed.Trim(); }
};
