// InsertLogCommentDialog: the "Insert Log Comment" dialog (form 1840) that asks for the
// text written into the server's log; it may hold several lines. It opens with the
// comment given; OK is enabled only for more than blanks and keeps the text as typed.
// Run with DoModal. GUI thread only.
#pragma once

#include "Gui/Controls/EditControlCallback.h"
#include "Gui/Windows/GuiDialog.h"
#include "Utils/KelString.h"
#include "Utils/TOwnedPtr.h"

class EditControl;

class InsertLogCommentDialog : public GuiDialog, public EditControlCallback
{
public:
    enum : int
    {
        IDC_LOG_COMMENT = 1074,
    };

    // The parent (null allowed) is not owned.
    InsertLogCommentDialog(GuiWindow* parent, const Kel::String& comment);
    ~InsertLogCommentDialog() override;

    // The text accepted with OK; before OK, the one given.
    const Kel::String& GetComment() const { return m_Comment; }

    void OnInitDialog() override;
    bool SetInitialFocus() override;
    void OnTextChanged(EditControl* edit) override;
    bool OnCommandId(int id) override;

private:
    void UpdateOkButton();

    Kel::String m_Comment;
    TOwnedPtr<EditControl> m_Edit;
};
