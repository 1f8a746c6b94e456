/*
 * Binds the shared text-entry dialog to the comment form and its one edit field.
 */
#include "Projects/ControlPanel/InsertLogCommentDialog.h"

#include "Projects/ControlPanel/ControlPanelResources.h"

InsertLogCommentDialog::InsertLogCommentDialog(GuiWindow* parent, const Kel::String& comment) :
    QVTextEntryDialog(ControlPanelForm::IDD_INSERT_COMMENT_DLG, IDC_LOG_COMMENT, parent, comment)
{
}
