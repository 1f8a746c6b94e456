// GuiDialog: the framework's dialog, a window whose content is a form resource (found
// by the ResId's name, or by its decimal id when the name is empty), shown without
// blocking (ShowModeless) or run modally (DoModal). A subclass makes its control
// objects in OnInitDialog, reacts to commands through the event-window handlers and
// ends itself with EndDialog: OK and Cancel (control ids 1 and 2) only dispatch the
// commands 1 and 2, so a dialog whose handler does not call EndDialog stays open.
//
// Around the form the dialog gives the first button box's OK and Cancel the ids 1 and
// 2 and picks the one auto-default button, masks the form's "KelMask" line edits
// through the masker the controls layer registers (FormMasker.h), names buttons and
// labels for screen readers while accessibility is active, filters Return and Escape
// when asked, remembers the size the user gave a resizable modal dialog (per form,
// under "Dialog_Window_Settings" in the user's settings) and keeps a modal run on the
// application's modal-dialog stack.
//
// The form is made by the first show and kept; a later show runs the other steps again
// (buttons, OnInitDialog, masks, size). A shown dialog owns its widget. The object is
// owned by whoever made it, usually on the stack around DoModal; ending a dialog only
// hides it. A form that cannot be loaded makes ShowModeless do nothing and DoModal
// answer false; operations that need a QDialog do nothing for any other top widget.
// GUI thread only.
#pragma once

#include "Gui/Windows/ManagedWindow.h"
#include "Utils/ResId.h"
#include "Utils/TOwnedPtr.h"

#include <QPointer>

class GuiDialogImp;
class QPushButton;
class QSize;
class QWidget;

class GuiDialog : public ManagedWindow
{
public:
    enum State
    {
        // Constructed; the form may not exist yet.
        DIALOG_CREATED = 0,
        // Form made and OnInitDialog done, not visible yet.
        DIALOG_INITIALISED = 1,
        // Visible (modeless) or running (modal).
        DIALOG_SHOWN = 2,
        // An OK or Cancel command is being dispatched.
        DIALOG_IN_COMMAND = 3,
        // EndDialog has run.
        DIALOG_ENDED = 4,
    };

    // The control ids of OK and Cancel in every dialog.
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;

    // The parent (null allowed) is not owned. The form is loaded by the first show.
    GuiDialog(int resourceId, GuiWindow* parent);
    explicit GuiDialog(const ResId& resId);
    GuiDialog(const ResId& resId, GuiWindow* parent);
    // Over resource id 0.
    explicit GuiDialog(GuiWindow* parent);
    ~GuiDialog() override;

    // With UsesDirectParent false and a parent: the parent's GetDialogParent; else the parent.
    GuiWindow* GetParentWindow() override;
    bool IsDialog() override { return true; }

    // Shows the dialog without blocking.
    virtual void ShowModeless();
    // Runs the dialog modally; true when it ended with OK.
    virtual bool DoModal();
    // True when the dialog set the focus itself (no default-button focus then).
    virtual bool SetInitialFocus() { return false; }
    // Subclasses make their control objects here.
    virtual void OnInitDialog() {}
    // True installs the Return and Escape filter.
    virtual bool WantsReturnAndEscape() { return false; }
    // True: handled, and the key goes no further.
    virtual bool OnReturnOrEscape(bool /*isReturn*/) { return false; }
    virtual void Reserved128() {}
    // The answer of the dialog's KelQDialog widget, given to Qt as its focus policy.
    virtual bool ShouldAcceptKeyboardFocus() { return true; }
    // Once the dialog is visible.
    virtual void OnDialogShown() {}
    virtual bool UsesDirectParent() { return false; }
    virtual void Reserved132() {}

    State GetState() const { return m_State; }
    const ResId& GetResourceId() const { return m_ResId; }
    // The ResId's name, or its id in decimal when the name is empty.
    Kel::String GetFormName() const;
    // Loads the form into this window with the parent's widget as Qt parent; true when
    // the window now has a widget.
    bool CreateForm(GuiWindow* parent);

    // For a QDialog widget in a state up to DIALOG_IN_COMMAND: DIALOG_ENDED, OnClosing,
    // then QDialog::done with 1 (ok) or 0. Anything else (a second call) does nothing.
    void EndDialog(bool ok);
    // Dispatches command 1 (ok) or 2 unless a command runs or the dialog has ended.
    void HandleOkOrCancel(bool ok);
    // Ids 1 and 2 for the first button box's OK and Cancel, then the one auto-default
    // push button; that button (null when none, or once it is deleted).
    QPointer<QPushButton> SetUpButtons();
    // The form's masked fields through the registered masker, kept until the dialog
    // goes (a new list replaces the old one).
    void MaskEditControls();
    // Buttons and unfocusable labels without accessible name get their text; only while
    // accessibility is active, unless forced.
    void SetAccessibleNames(bool force);
    // With WantsReturnAndEscape and a QDialog widget: the key filter, made once; true
    // when it is installed.
    bool InstallKeyboardHandler();

    // A dialog window with a title and no close button.
    static void SetDialogWindowFlags(QWidget* widget);
    // With the diagnostic option "AppendClassNameToDialogTitles": " [", the window's
    // dynamic type as the run-time type information names it, and "]" appended to the
    // title. Nothing for a null window.
    static void AppendClassNameToTitle(const GuiWindow* window, Kel::String& title);

protected:
    void SetState(State state) { m_State = state; }
    // Steps shared by both shows: the form made under the parent window, owned, its
    // buttons set up, OnInitDialog and the masks, the listener and the KelQDialog's back
    // pointer. False when there is no form; the default button through the pointer.
    bool PrepareToShow(QPointer<QPushButton>* defaultButton);

private:
    // The stored size to open the modal dialog with, within the screen, or the form's size.
    QSize GetModalSize(QWidget* widget) const;
    void StoreModalSize(QWidget* widget, const QSize& formSize) const;

    ResId m_ResId;
    GuiWindow* m_Parent;
    State m_State;
    TOwnedPtr<GuiDialogImp> m_Imp;
    // Set by a show: the window then deletes the form; else the form's Qt parent does.
    bool m_OwnsForm;
    // While a command runs: set when a handler destroys the dialog.
    bool* m_DestroyedFlag;
};
