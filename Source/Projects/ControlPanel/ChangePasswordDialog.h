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
#pragma once

#include "Gui/Controls/EditControlCallback.h"
#include "Gui/Windows/GuiDialog.h"
#include "Projects/ControlPanel/QVRequestRunner.h"
#include "Utils/AnsiString.h"
#include "Utils/TOwnedPtr.h"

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
    void Finish(const Error& result);
    // Greys the fields and buttons while the request waits; restores them after.
    void SetWaiting(bool waiting);

    AnsiString m_CurrentPassword;
    AnsiString m_NewPassword;
    TOwnedPtr<EditControl> m_CurrentEdit;
    TOwnedPtr<EditControl> m_NewEdit;
    TOwnedPtr<EditControl> m_ConfirmEdit;
    QVControlPanelApp* m_Application;
    QVRequestRunner m_Runner;
};
