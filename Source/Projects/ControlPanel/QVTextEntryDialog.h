// QVTextEntryDialog: a dialog of the panel that asks for one text in an edit control of
// its form (a line or several). It opens with the text given; OK is enabled only for
// more than blanks and keeps the text as AcceptText makes it. Run with DoModal. GUI
// thread only.
#pragma once

#include "Gui/Controls/EditControlCallback.h"
#include "Gui/Windows/GuiDialog.h"
#include "Utils/KelString.h"
#include "Utils/TOwnedPtr.h"

class EditControl;

class QVTextEntryDialog : public GuiDialog, public EditControlCallback
{
public:
    // The parent (null allowed) is not owned.
    QVTextEntryDialog(int formId, int editId, GuiWindow* parent, const Kel::String& text);
    ~QVTextEntryDialog() override;

    // The text accepted with OK; before OK, the one given.
    const Kel::String& GetText() const { return m_Text; }

    void OnInitDialog() override;
    bool SetInitialFocus() override;
    void OnTextChanged(EditControl* edit) override;
    bool OnCommandId(int id) override;

protected:
    // What OK keeps of the typed text: the text as typed here.
    virtual Kel::String AcceptText(const Kel::String& typed) const { return typed; }

private:
    void UpdateOkButton();

    const int m_EditId;
    Kel::String m_Text;
    TOwnedPtr<EditControl> m_Edit;
};
