/*
 * Sets up a one-line input form, keeps its OK button in step with the text and stores the result
 * on confirmation. The mode and initial text are read when the form is made, and the edit control
 * exists only from then on.
 */
#include "Gui/Windows/Composite/GenericInputDialog.h"

#include "Gui/Controls/EditControl.h"
#include "Gui/Windows/GuiWindowPositioner.h"

#include <QFont>
#include <QFontMetrics>
#include <QLayout>
#include <QWidget>
#include <algorithm>

GenericInputDialog::GenericInputDialog(GuiWindow* parent, const Kel::String& title, const Kel::String& prompt,
                                       const Kel::String& initialText) :
    GuiDialog(kFormId, parent),
    m_Title(title),
    m_Prompt(prompt),
    m_Text(initialText),
    m_Password(false)
{
}

// Defined here, where EditControl is a complete type, because the owned pointer has to delete it.
GenericInputDialog::~GenericInputDialog() = default;

void GenericInputDialog::OnInitDialog()
{
    SetText(m_Title);
    SetControlText(ControlId(kPromptId), m_Prompt);
    // The form holds both fields; the mode decides which one is shown and which one the edit
    // control is bound to.
    ShowControl(ControlId(kPasswordFieldId), m_Password);
    ShowControl(ControlId(kPlainFieldId), !m_Password);

    m_Edit.Reset(new EditControl(this, this, ControlId(m_Password ? kPasswordFieldId : kPlainFieldId)));
    m_Edit.Get()->SetText(m_Text);
    m_Edit.Get()->SelectAll();

    if (m_Password)
    {
        // The hidden plain field still supplies the position for the masked one.
        GuiWindow plainField(this, ControlId(kPlainFieldId));
        int x = 0;
        int y = 0;
        plainField.GetPositioner()->GetPosition(x, y);
        m_Edit.Get()->GetPositioner()->Move(x, y);
    }
    // Measures the window title, so it has to follow SetText.
    FitTitle();
    UpdateOkButton();
}

void GenericInputDialog::FitTitle()
{
    QWidget* dialog = GetWidget().Get();
    QWidget* prompt = GuiWindow(this, ControlId(kPromptId)).GetWidget().Get();
    if (!dialog || !prompt || !dialog->layout())
        return;
    // Title bars set their text in bold; the frame's buttons stand beside it.
    QFont titleFont = dialog->font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(dialog->windowTitle()) + kTitleBarButtonsWidth;
    const QMargins margins = dialog->layout()->contentsMargins();
    // A bold title 300 wide needs 300 + 128 = 428; with side margins of 9 the prompt gets at least
    // 410. A larger existing minimum is kept.
    prompt->setMinimumWidth(std::max(prompt->minimumWidth(), titleWidth - margins.left() - margins.right()));
}

bool GenericInputDialog::SetInitialFocus()
{
    if (m_Edit.Get() == nullptr)
        return false;
    m_Edit.Get()->SetFocus();
    return true;
}

void GenericInputDialog::OnCommand(const ControlId& id)
{
    if (id.IsNamed())
        return;
    if (id.GetId() == kOkId)
    {
        // The text is stored only on this path, so Cancel leaves the initial text in place.
        m_Text = m_Edit.Get()->GetText();
        m_TextHeldNul = m_Edit.Get()->HoldsNul();
        EndDialog(true);
    }
    else if (id.GetId() == kCancelId)
    {
        EndDialog(false);
    }
}

void GenericInputDialog::OnTextChanged(EditControl*)
{
    UpdateOkButton();
}

void GenericInputDialog::UpdateOkButton()
{
    // Trimming serves only this test: "  a " enables OK, while blanks alone disable it.
    if (m_Edit.Get() != nullptr)
        EnableControl(ControlId(kOkId), !m_Edit.Get()->GetText().Trim().IsEmpty());
}
