// ChangePasswordDialog: the "Change Password" dialog (form 1841) for the teacher
// password. It takes the current password and the new one twice, checks them as typed
// (blanks count), and sends the digests of both to the managed server, which changes
// its digest only when the current one matches. Every failure leaves the dialog open
// with the texts as typed; the passwords and digests live only in this object and are
// never logged or shown. Run with DoModal. GUI thread only.
//
// The request runs off the GUI thread (QVRequestRunner): while it waits the fields and
// both buttons are greyed and the dialog stays open; its answer comes as the message
// of the outcome, a failure with its reason (also on standard error), after which the
// dialog is open again with the texts as typed, or ends with OK on success.
//
// A change that got no answer may still be carried out: the password cannot be read,
// so the dialog asks the server to set the new password to itself, which only a server
// that holds the new one accepts (and which changes nothing). Its answer tells what
// happened; without one the dialog says that no answer came, and a later OK with the
// same passwords checks again before it calls the current password wrong.
#pragma once

#include "Gui/Controls/EditControlCallback.h"
#include "Gui/Windows/GuiDialog.h"
#include "Projects/ControlPanel/QVRequestRunner.h"
#include "Utils/AnsiString.h"
#include "Utils/TOwnedPtr.h"

#include <string>

class EditControl;
class Error;
class QVControlPanelApp;

class ChangePasswordDialog : public GuiDialog, public EditControlCallback
{
public:
    enum : int
    {
        IDC_CURRENT_PASSWORD_EDIT = 1094,
        IDC_NEW_PASSWORD_EDIT = 1098,
        IDC_CONFIRM_PASSWORD_EDIT = 1103,
    };

    // Neither is owned.
    ChangePasswordDialog(GuiWindow* parent, QVControlPanelApp* application);
    ~ChangePasswordDialog() override;

    void OnInitDialog() override;
    // The current-password field takes the focus.
    bool SetInitialFocus() override;
    void OnTextChanged(EditControl* edit) override;
    bool OnCommandId(int id) override;
    // The request waits for the server.
    bool IsWaiting() const { return m_Runner.IsBusy(); }

private:
    void UpdateOkButton();
    // The local checks; on success the two passwords are kept as Windows-1252 bytes.
    bool Check();
    // Sends the digests off the GUI thread; Finish tells the user how it went.
    void Submit();
    struct Outcome;
    void Finish(const Outcome& outcome);
    // Greys the fields and buttons while the request waits; restores them after.
    void SetWaiting(bool waiting);

    AnsiString m_CurrentPassword;
    AnsiString m_NewPassword;
    TOwnedPtr<EditControl> m_CurrentEdit;
    TOwnedPtr<EditControl> m_NewEdit;
    TOwnedPtr<EditControl> m_ConfirmEdit;
    QVControlPanelApp* m_Application;
    // The digests ("current:new") of a change that got no answer, else empty.
    std::string m_Unanswered;
    QVRequestRunner m_Runner;
};
