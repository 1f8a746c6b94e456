// EditControl: the framework's text field, over a QLineEdit or a multi-line
// QPlainTextEdit of a form, or one it makes itself. Which of the two it has is looked up
// at every call; over a widget of another class it does nothing and answers empty
// values. Selections name characters first to last, both included; nothing selected
// reads (-1, -1).
//
// The owner hears through its EditControlCallback of the user's edits of a line edit
// and Return in it, of every change of a plain-text edit's text, and exactly once of
// each SetText (none while the widget's signals are blocked).
//
// A focus-in selects the whole text (SetSelectAllOnFocus) unless the program set a
// selection while the field was hidden: that one is kept for the next focus-in. A
// line edit's "KelMask" form property gives it a mask when the control is made.
// GUI thread only.
#pragma once

#include "Gui/Controls/GuiControlWindow.h"
#include "Utils/TOwnedPtr.h"

class EditControlCallback;
class EditControlImp;
class QLineEdit;
class QPlainTextEdit;

class EditControl : public GuiControlWindow
{
public:
    // Style bits of the code-made field. Of the alignments only the first set, in the
    // order left, centre, right, counts; alignment and frame apply to line edits only.
    enum : unsigned
    {
        EDIT_LEFT = 0x01,
        EDIT_RIGHT = 0x02,
        EDIT_CENTRE = 0x04,
        EDIT_FRAME = 0x08,
        EDIT_MULTILINE = 0x10,
        EDIT_READONLY = 0x20,
    };

    // Over the form's field. callback: null allowed; unused: not read.
    EditControl(GuiWindow* parent, EditControlCallback* callback, const ControlId& id, bool unused = false);
    // A new field in the parent's widget at (x, y), width by height, holding the text;
    // owned by the control.
    EditControl(GuiWindow* parent, EditControlCallback* callback, const ControlId& id, const Kel::String& text, int x,
                int y, int width, int height, unsigned style);
    ~EditControl() override;

    // Null for a widget of the other class (or none).
    QLineEdit* GetQLineEdit();
    QPlainTextEdit* GetQPlainTextEdit();
    bool IsMultiLine();

    // A plain-text edit's whole document as plain text; a NUL character ends it.
    Kel::String GetText() override;
    // Whether the field holds a NUL character (pasted, never typed): GetText stops
    // there, so a text that must not be cut is refused instead.
    bool HoldsNul();
    void SetText(const Kel::String& text) override;
    void AppendText(const Kel::String& text);

    // A first outside the text selects nothing; a last past the end stops at the end,
    // and a last before first leaves the cursor at first.
    void SetSelection(int first, int last);
    // Line n (from 1) of a plain-text edit.
    void SelectLine(int n);
    void SelectAll();
    void GetSelection(int& first, int& last) override;
    // Lines of a plain-text selection are separated by '\n'.
    Kel::String GetSelectedText();
    // Puts the text in place of the selection and selects it; nothing without selection.
    void ReplaceSelection(const Kel::String& text);

    void SetReadOnly(bool readOnly);
    bool IsReadOnly();
    // Pixels; plain-text edits only.
    void SetTabStopWidth(int pixels);
    // Line edits only.
    void AlignLeft();
    void AlignCentre();
    void AlignRight();
    void SetSelectAllOnFocus(bool on) { m_SelectAllOnFocus = on; }
    bool GetSelectAllOnFocus() const { return m_SelectAllOnFocus; }

    void OnFocusIn() override;

protected:
    // Over the given widget, marked with the id: for fields found by walking a form.
    EditControl(GuiWindow* parent, EditControlCallback* callback, const GuiWidgetHandle& widget, const ControlId& id);

    // Runs the single-field form masker over a line edit; true when it applied a mask.
    bool ApplyResourceMask();

private:
    void Construct(EditControlCallback* callback);
    void ConnectCallback(EditControlCallback* callback);
    void SetAlignment(Qt::Alignment alignment);

    bool m_SelectAllArmed = true;
    bool m_SelectAllOnFocus = true;
    TOwnedPtr<EditControlImp> m_Imp;
};
