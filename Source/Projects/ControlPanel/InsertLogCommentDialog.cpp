#include "Projects/ControlPanel/InsertLogCommentDialog.h"

#include "Gui/Controls/EditControl.h"
#include "Projects/ControlPanel/ControlPanelResources.h"
#include "Projects/ControlPanel/QVDialogCommands.h"

InsertLogCommentDialog::InsertLogCommentDialog(GuiWindow* parent, const Kel::String& comment) :
    GuiDialog(ControlPanelForm::IDD_INSERT_COMMENT_DLG, parent),
    m_Comment(comment)
{
}

InsertLogCommentDialog::~InsertLogCommentDialog() = default;

void InsertLogCommentDialog::OnInitDialog()
{
    m_Edit.Reset(new EditControl(this, this, ControlId(IDC_LOG_COMMENT)));
    m_Edit.Get()->SetText(m_Comment);
    UpdateOkButton();
}

bool InsertLogCommentDialog::SetInitialFocus()
{
    if (!m_Edit.Get())
        return false;
    m_Edit.Get()->SetFocus();
    return true;
}

void InsertLogCommentDialog::OnTextChanged(EditControl* edit)
{
    if (edit == m_Edit.Get())
        UpdateOkButton();
}

bool InsertLogCommentDialog::OnCommandId(int id)
{
    return HandleOkOrCancelCommand(*this, id, [this] {
        m_Comment = m_Edit.Get() ? m_Edit.Get()->GetText() : Kel::String();
        return true;
    });
}

void InsertLogCommentDialog::UpdateOkButton()
{
    if (m_Edit.Get())
        EnableControl(ControlId(kOkId), !m_Edit.Get()->GetText().Trim().IsEmpty());
}
