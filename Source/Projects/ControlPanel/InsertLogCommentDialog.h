// InsertLogCommentDialog: the "Insert Log Comment" dialog (form 1840) that asks for the
// text written into the server's log; it may hold several lines and is kept as typed.
#pragma once

#include "Projects/ControlPanel/QVTextEntryDialog.h"

class InsertLogCommentDialog : public QVTextEntryDialog
{
public:
    enum : int
    {
        IDC_LOG_COMMENT = 1074,
    };

    // The parent (null allowed) is not owned; the dialog opens with the comment.
    InsertLogCommentDialog(GuiWindow* parent, const Kel::String& comment);

    const Kel::String& GetComment() const { return GetText(); }
};
