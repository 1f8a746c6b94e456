// GenericInputDialog: asks for one line of text under a prompt (form 8201 of the
// "GuiWindowing" resources), in a plain field or, in password mode, in a masked one
// that takes the plain field's place. OK is enabled only while the text holds more
// than blanks; confirming keeps the text as typed (leading and trailing blanks
// included), cancelling keeps the initial text. The dialog is wide enough for the
// title bar to show its whole title. Run it with DoModal. GUI thread only.
#pragma once

#include "Gui/Controls/EditControlCallback.h"
#include "Gui/Windows/GuiDialog.h"
#include "Utils/TOwnedPtr.h"

class EditControl;

class GenericInputDialog : public GuiDialog, public EditControlCallback
{
public:
    static constexpr int kFormId = 8201;
    static constexpr int kPlainFieldId = 8200;
    // The masked field carries the form's own id.
    static constexpr int kPasswordFieldId = 8201;
    static constexpr int kPromptId = 8202;
    // What a title bar takes beside its text: the window's buttons and the margins
    // around them, so that a dialog this much wider than its title shows it whole.
    static constexpr int kTitleBarButtonsWidth = 128;

    // The parent (null allowed) is not owned. Plain mode.
    GenericInputDialog(GuiWindow* parent, const Kel::String& title, const Kel::String& prompt,
                       const Kel::String& initialText);
    ~GenericInputDialog() override;

    // Takes effect at the next show.
    void SetPasswordMode(bool password) { m_Password = password; }
    // The initial text until the user confirms, then the text confirmed (up to a NUL).
    const Kel::String& GetText() const { return m_Text; }
    // Whether the text confirmed held a NUL character, where GetText stops.
    bool TextHeldNul() const { return m_TextHeldNul; }

    void OnInitDialog() override;
    // The field takes the focus.
    bool SetInitialFocus() override;
    // OK keeps the field's text and ends the dialog; Cancel ends it.
    void OnCommand(const ControlId& id) override;
    void OnTextChanged(EditControl* edit) override;

private:
    // Widens the dialog, through its prompt, to show the whole title.
    void FitTitle();
    void UpdateOkButton();

    Kel::String m_Title;
    Kel::String m_Prompt;
    Kel::String m_Text;
    bool m_TextHeldNul = false;
    bool m_Password;
    TOwnedPtr<EditControl> m_Edit;
};
