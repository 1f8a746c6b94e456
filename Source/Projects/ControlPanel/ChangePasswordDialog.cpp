/*
 * Turns three typed passwords into a server request, and the answers into one message for the
 * user. OnCommandId runs Check, which leaves the encoded passwords in members, and then Submit,
 * which hashes them and hands two functions to m_Runner. The first talks to the server and writes
 * only to a shared Outcome; the second takes that Outcome back into the dialog, where Finish picks
 * the message. m_Unanswered carries an unsettled change over to the next attempt.
 */
#include "Projects/ControlPanel/ChangePasswordDialog.h"

#include "Gui/Controls/EditControl.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/ControlPanelResources.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVDialogCommands.h"
#include "Projects/ControlPanel/QVFailureReport.h"
#include "Projects/ControlPanel/QVNoAnswer.h"
#include "Projects/ControlPanel/TeacherPasswordText.h"
#include "Protocol/QuorvisManager.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Utils/Error.h"
#include "Utils/MD5.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/ResId.h"

#include <memory>
#include <string>

namespace {

const wchar_t kMismatch[] = L"The new passwords you have entered do not match";
const wchar_t kUnchanged[] = L"The password you have entered is no different to the current password";
const wchar_t kChanged[] = L"The teacher password has been changed";
const wchar_t kWrongCurrent[] = L"The current password you have entered is invalid. The password has not been changed";
const wchar_t kUnexpected[] = L"An unexpected error occured while changing the teacher password";

} // namespace

// What the change and the check after a change without answer found.
struct ChangePasswordDialog::Outcome
{
    // Answer to the change itself; it decides alone as long as checked stays false.
    Error result;
    bool checked = false;
    // Answer to setting the new password to itself; it has a meaning only when checked is true.
    Error check;
};

ChangePasswordDialog::ChangePasswordDialog(GuiWindow* parent, QVControlPanelApp* application) :
    GuiDialog(ControlPanelForm::IDD_CHANGE_PASSWORD_DIALOG, parent),
    m_Application(application)
{
}

ChangePasswordDialog::~ChangePasswordDialog() = default;

void ChangePasswordDialog::OnInitDialog()
{
    m_CurrentEdit.Reset(new EditControl(this, this, ControlId(IDC_CURRENT_PASSWORD_EDIT)));
    m_NewEdit.Reset(new EditControl(this, this, ControlId(IDC_NEW_PASSWORD_EDIT)));
    m_ConfirmEdit.Reset(new EditControl(this, this, ControlId(IDC_CONFIRM_PASSWORD_EDIT)));
    UpdateOkButton();
}

bool ChangePasswordDialog::SetInitialFocus()
{
    if (!m_CurrentEdit.Get())
        return false;
    m_CurrentEdit.Get()->SetFocus();
    return true;
}

void ChangePasswordDialog::OnTextChanged(EditControl*)
{
    UpdateOkButton();
}

bool ChangePasswordDialog::OnCommandId(int id)
{
    // While the server is asked, OK and Cancel (Escape, the close box) wait with it: the
    // answer says whether the password changed, and it comes within the request's bound.
    if (m_Runner.IsBusy() && (id == kOkId || id == kCancelId))
        return true;
    // OK never ends the dialog here: the answer does, once it comes.
    return HandleOkOrCancelCommand(*this, id, [this] {
        if (Check())
            Submit();
        return false;
    });
}

void ChangePasswordDialog::UpdateOkButton()
{
    // OnTextChanged leads here too, so this must not rely on all three fields existing yet.
    if (!m_CurrentEdit.Get() || !m_NewEdit.Get() || !m_ConfirmEdit.Get())
        return;
    // Trimming serves only this test for emptiness: three blanks keep OK grey, while " a" enables
    // it and is later hashed with its blank.
    EnableControl(ControlId(kOkId), !m_CurrentEdit.Get()->GetText().Trim().IsEmpty() &&
                                        !m_NewEdit.Get()->GetText().Trim().IsEmpty() &&
                                        !m_ConfirmEdit.Get()->GetText().Trim().IsEmpty());
}

bool ChangePasswordDialog::Check()
{
    const Kel::String current = m_CurrentEdit.Get()->GetText();
    const Kel::String typedNew = m_NewEdit.Get()->GetText();
    if (m_ConfirmEdit.Get()->GetText() != typedNew)
    {
        ShowMessage(kMismatch);
        return false;
    }
    if (typedNew == current)
    {
        ShowMessage(kUnchanged);
        return false;
    }
    // A NUL would cut the password where it stands: refused like a character the code
    // page lacks.
    const bool heldNul =
        m_CurrentEdit.Get()->HoldsNul() || m_NewEdit.Get()->HoldsNul() || m_ConfirmEdit.Get()->HoldsNul();
    // The conversions run left to right and stop at the first failure, so the two members form a
    // valid pair only when Check returns true. Submit relies on that.
    if (heldNul || !TeacherPasswordText::ToCodePage1252(current, m_CurrentPassword) ||
        !TeacherPasswordText::ToCodePage1252(typedNew, m_NewPassword))
    {
        ShowMessage(TeacherPasswordText::UnrepresentableMessage());
        return false;
    }
    return true;
}

void ChangePasswordDialog::Submit()
{
    QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr;
    if (!manager || !manager->GetClient())
    {
        ShowFailure(this, Kel::String(kUnexpected));
        return;
    }
    const std::string currentDigest = MD5Hex(m_CurrentPassword).c_str();
    const std::string newDigest = MD5Hex(m_NewPassword).c_str();
    // Hex digests contain no colon, so the joined string stands for exactly one pair.
    const std::string digests = currentDigest + ":" + newDigest;
    // Say a change and its check both went unanswered, but the server carried the change out late.
    // The next OK with the same passwords is refused as a wrong current password; this flag then
    // triggers the check, which succeeds, and the user is told that the password has changed.
    const bool unansweredBefore = m_Unanswered == digests;
    auto outcome = std::make_shared<Outcome>();
    SetWaiting(true);
    m_Runner.Run(
        manager->GetAddress(),
        [currentDigest, newDigest, unansweredBefore, outcome](QuorvisManagerClient& client) {
            // This runs off the GUI thread, so it uses captured copies of the digests and the
            // shared Outcome and touches no member of the dialog.
            outcome->result = client.SetTeacherPassword(currentDigest, newDigest);
            // Not known whether an earlier or this change was carried out: only a server
            // that holds the new password takes it as the current one.
            if (IsNoAnswer(outcome->result) ||
                (unansweredBefore && outcome->result.GetCode() == PROTOCOL_WRONG_PASSWORD))
            {
                outcome->checked = true;
                outcome->check = client.SetTeacherPassword(newDigest, newDigest);
            }
        },
        [this, outcome, digests] {
            SetWaiting(false);
            // The earlier doubt is dropped first; only a check that again got no answer stores
            // this pair.
            m_Unanswered.clear();
            if (outcome->checked && IsNoAnswer(outcome->check))
                m_Unanswered = digests;
            Finish(*outcome);
        });
}

void ChangePasswordDialog::Finish(const Outcome& outcome)
{
    // Once a check was made it outranks the change: a refused or unanswered change still counts as
    // done when the check succeeds.
    const bool changed = outcome.checked ? !outcome.check.IsError() : !outcome.result.IsError();
    if (changed)
    {
        ShowMessage(kChanged);
        EndDialog(true);
        return;
    }
    if (outcome.checked && IsNoAnswer(outcome.check))
    {
        ShowFailure(this, NoAnswerSentence(Kel::String(ResId(ControlPanelString::IDS_PASSWORD_REQUEST))) +
                              Kel::String(L"\n") + DescribeFailure(0, outcome.check));
        return;
    }
    // The server answered the check: it does not hold the new password.
    const Error& result =
        outcome.checked && outcome.check.GetCode() != PROTOCOL_WRONG_PASSWORD ? outcome.check : outcome.result;
    // A check refused for its password leaves the change's own answer as the result. If that was
    // no answer, the refusal has meanwhile shown that the change did not happen.
    if (IsNoAnswer(result))
    {
        ShowFailure(this, Kel::String(ResId(ControlPanelString::IDS_PASSWORD_NOT_CARRIED_OUT)));
        return;
    }
    // The server's refusal of the current password is the reason itself.
    if (result.GetCode() == PROTOCOL_WRONG_PASSWORD)
    {
        ShowFailure(this, Kel::String(kWrongCurrent));
        return;
    }
    ShowFailure(this, Kel::String(kUnexpected) + Kel::String(L"\n") + DescribeFailure(0, result));
}

// Leaving the waiting state hands OK to UpdateOkButton instead of enabling it outright, so it
// stays grey while a field is blank.
void ChangePasswordDialog::SetWaiting(bool waiting)
{
    for (int id :
         {int(IDC_CURRENT_PASSWORD_EDIT), int(IDC_NEW_PASSWORD_EDIT), int(IDC_CONFIRM_PASSWORD_EDIT), int(kCancelId)})
        EnableControl(ControlId(id), !waiting);
    if (waiting)
        EnableControl(ControlId(kOkId), false);
    else
        UpdateOkButton();
}
