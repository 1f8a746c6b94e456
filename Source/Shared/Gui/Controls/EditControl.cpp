/*
 * Puts one text-field interface over a QLineEdit or a QPlainTextEdit. The widget's class is looked
 * up with a cast at each call, so nothing about it is cached here. Constructors settle the widget
 * first and then run Construct, which builds the EditControlImp, connects the callback and applies
 * a resource mask. User edits travel from the widget's signals through the Imp to the callback,
 * while SetText silences that path and reports the change itself. AppendText and ReplaceSelection
 * are built on SetText, so they report in the same way.
 */
#include "Gui/Controls/EditControl.h"

#include "Gui/Controls/CodeMadeWidget.h"
#include "Gui/Controls/EditControlCallback.h"
#include "Gui/Controls/EditControlImp.h"
#include "Gui/Controls/LineEditSelection.h"
#include "Gui/Controls/QtSingleEditControlResourceMasker.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// The alignments of the style bits, in the order they are tested.
const struct
{
    unsigned bit;
    Qt::Alignment alignment;
} kAlignments[] = {
    {EditControl::EDIT_LEFT, Qt::AlignLeft},
    {EditControl::EDIT_CENTRE, Qt::AlignHCenter},
    {EditControl::EDIT_RIGHT, Qt::AlignRight},
};

// Runs in a constructor's initialiser list, before the EditControl exists, so it must stay free of
// the control's members. The initial text is set before any signal bridge is connected, so the
// callback does not hear of it.
GuiWidgetHandle MakeEditWidget(GuiWindow* parent, const Kel::String& text, int x, int y, int width, int height,
                               unsigned style)
{
    const bool readOnly = (style & EditControl::EDIT_READONLY) != 0;
    if ((style & EditControl::EDIT_MULTILINE) != 0)
    {
        GuiWidgetHandle handle = MakeControlWidget<QPlainTextEdit>(parent, x, y, width, height);
        auto* edit = static_cast<QPlainTextEdit*>(handle.Get());
        edit->setPlainText(ToQString(text));
        edit->setReadOnly(readOnly);
        return handle;
    }
    GuiWidgetHandle handle = MakeControlWidget<QLineEdit>(parent, x, y, width, height);
    auto* edit = static_cast<QLineEdit*>(handle.Get());
    edit->setText(ToQString(text));
    edit->setReadOnly(readOnly);
    edit->setFrame((style & EditControl::EDIT_FRAME) != 0);
    // The table order decides between several set bits: EDIT_RIGHT with EDIT_CENTRE (0x06) meets
    // the centre row first and stops there. With no alignment bit the widget keeps its default.
    for (const auto& row : kAlignments)
        if ((style & row.bit) != 0)
        {
            edit->setAlignment(row.alignment);
            break;
        }
    return handle;
}

} // namespace

EditControl::EditControl(GuiWindow* parent, EditControlCallback* callback, const ControlId& id, bool) :
    GuiControlWindow(parent, id)
{
    Construct(callback);
}

EditControl::EditControl(GuiWindow* parent, EditControlCallback* callback, const ControlId& id, const Kel::String& text,
                         int x, int y, int width, int height, unsigned style) :
    GuiControlWindow(parent, MakeEditWidget(parent, text, x, y, width, height, style), id)
{
    // The widget was made just above for this control alone, so the control takes ownership. The
    // other two constructors wrap a widget they did not make and leave this out.
    SetOwnsWidget(true);
    Construct(callback);
}

EditControl::EditControl(GuiWindow* parent, EditControlCallback* callback, const GuiWidgetHandle& widget,
                         const ControlId& id) :
    GuiControlWindow(parent, widget, id)
{
    Construct(callback);
}

EditControl::~EditControl() = default;

void EditControl::Construct(EditControlCallback* callback)
{
    m_SelectAllArmed = true;
    m_SelectAllOnFocus = true;
    // Made even without a callback, because SetText dereferences m_Imp unconditionally. It must
    // also exist before ConnectCallback uses it.
    m_Imp.Reset(new EditControlImp(this));
    if (callback != nullptr)
        ConnectCallback(callback);
    ApplyResourceMask();
}

void EditControl::ConnectCallback(EditControlCallback* callback)
{
    // At most one of the two casts succeeds. If neither does, edit stays null and Connect leaves
    // the control without a bridge.
    QObject* edit = GetQPlainTextEdit();
    const bool plainText = edit != nullptr;
    if (!plainText)
        edit = GetQLineEdit();
    m_Imp.Get()->Connect(callback, edit, plainText);
}

QLineEdit* EditControl::GetQLineEdit()
{
    // A null widget is fine here: qobject_cast answers null for null as well as for another class.
    return qobject_cast<QLineEdit*>(GetQWidget(this));
}

QPlainTextEdit* EditControl::GetQPlainTextEdit()
{
    return qobject_cast<QPlainTextEdit*>(GetQWidget(this));
}

bool EditControl::IsMultiLine()
{
    return GetQPlainTextEdit() != nullptr;
}

Kel::String EditControl::GetText()
{
    if (QLineEdit* edit = GetQLineEdit())
        return FromQString(edit->text());
    if (QPlainTextEdit* edit = GetQPlainTextEdit())
        return FromQString(edit->toPlainText());
    return Kel::String();
}

bool EditControl::HoldsNul()
{
    // Searches the QString itself, since the text GetText returns ends at the NUL and could not
    // show it.
    const QChar nul(0);
    if (QLineEdit* edit = GetQLineEdit())
        return edit->text().contains(nul);
    if (QPlainTextEdit* edit = GetQPlainTextEdit())
        return edit->toPlainText().contains(nul);
    return false;
}

void EditControl::SetText(const Kel::String& text)
{
    QLineEdit* line = GetQLineEdit();
    QPlainTextEdit* plain = GetQPlainTextEdit();
    if (line == nullptr && plain == nullptr)
        return;
    {
        // The widget's other listeners hear its signals as usual; the callback hears
        // of the new text once, below.
        EditControlImp::Quiet quiet(*m_Imp.Get());
        if (line != nullptr)
            line->setText(ToQString(text));
        else
            plain->setPlainText(ToQString(text));
    }
    // The block above has ended, so reports flow again before the callback runs: a callback that
    // changes the text is heard normally. GetCallback is null without a bridge, and blocked widget
    // signals suppress this direct call too, just as they would a real signal.
    EditControlCallback* callback = m_Imp.Get()->GetCallback();
    if (!GetQWidget(this)->signalsBlocked() && callback != nullptr)
        callback->OnTextChanged(this);
}

void EditControl::AppendText(const Kel::String& text)
{
    // Replaces the whole text rather than inserting at the end, so the cursor and the undo history
    // do not survive.
    SetText(GetText() + text);
}

void EditControl::SetSelection(int first, int last)
{
    if (QLineEdit* edit = GetQLineEdit())
        SetLineEditSelection(edit, first, last);
    else if (QPlainTextEdit* edit = GetQPlainTextEdit())
    {
        // characterCount includes the document's final paragraph separator, so "hello" counts 6
        // and end is 5. An empty document gives end 0, and first 0 is still valid there.
        const int end = edit->document()->characterCount() - 1;
        if (first >= 0 && first <= end)
        {
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(first);
            // The position lies between characters, one past the last selected: SetSelection(1, 3)
            // on "hello" anchors at 1 and moves to 4, selecting "ell".
            cursor.setPosition(first + ClampedSelectionLength(first, last, end), QTextCursor::KeepAnchor);
            edit->setTextCursor(cursor);
        }
    }
    // Disarms the select-all of the next focus-in, which would otherwise overwrite the selection
    // just made when the field is shown and focused.
    if (!IsVisible())
        m_SelectAllArmed = false;
}

void EditControl::SelectLine(int n)
{
    QPlainTextEdit* edit = GetQPlainTextEdit();
    if (edit == nullptr)
        return;
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(0);
    cursor.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, n - 1);
    cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    if (!IsVisible())
        m_SelectAllArmed = false;
}

void EditControl::SelectAll()
{
    if (QLineEdit* edit = GetQLineEdit())
        edit->selectAll();
    else if (QPlainTextEdit* edit = GetQPlainTextEdit())
        edit->selectAll();
}

void EditControl::GetSelection(int& first, int& last)
{
    // Set first so that both outputs are defined on each path, including no selection and a widget
    // of neither class.
    first = -1;
    last = -1;
    if (QLineEdit* edit = GetQLineEdit())
        GetLineEditSelection(edit, first, last);
    else if (QPlainTextEdit* edit = GetQPlainTextEdit())
    {
        const QTextCursor cursor = edit->textCursor();
        if (cursor.hasSelection())
        {
            first = cursor.selectionStart();
            // Qt's selectionEnd is one past the last character: "ell" in "hello" spans 1 to 4 and
            // reads (1, 3).
            last = cursor.selectionEnd() - 1;
        }
    }
}

Kel::String EditControl::GetSelectedText()
{
    if (QLineEdit* edit = GetQLineEdit())
        return FromQString(edit->selectedText());
    // QTextCursor separates paragraphs with U+2029 in selectedText, whereas toPlainText uses '\n'.
    // The replacement makes both texts agree.
    if (QPlainTextEdit* edit = GetQPlainTextEdit())
        return FromQString(edit->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
    return Kel::String();
}

void EditControl::ReplaceSelection(const Kel::String& text)
{
    int first = -1;
    int last = -1;
    // The offsets must be read before SetText, which discards the widget's selection. With
    // "hello", selection (1, 3) and text "i", left is "h", right is "o", the result is "hio" and
    // (1, 1) is selected.
    GetSelection(first, last);
    if (first < 0 || last < 0)
        return;
    const Kel::String whole = GetText();
    const Kel::String left = whole.SubString(0, static_cast<size_t>(first));
    const Kel::String right = whole.SubString(static_cast<size_t>(last) + 1);
    SetText(left + text + right);
    // The callback has already run inside SetText, so it sees the new text before this selection.
    // An empty replacement gives last = first - 1, which only places the cursor at first.
    SetSelection(first, first + static_cast<int>(text.GetLength()) - 1);
}

void EditControl::SetReadOnly(bool readOnly)
{
    if (QLineEdit* edit = GetQLineEdit())
        edit->setReadOnly(readOnly);
    else if (QPlainTextEdit* edit = GetQPlainTextEdit())
        edit->setReadOnly(readOnly);
}

bool EditControl::IsReadOnly()
{
    if (QLineEdit* edit = GetQLineEdit())
        return edit->isReadOnly();
    if (QPlainTextEdit* edit = GetQPlainTextEdit())
        return edit->isReadOnly();
    return false;
}

void EditControl::SetTabStopWidth(int pixels)
{
    if (QPlainTextEdit* edit = GetQPlainTextEdit())
        edit->setTabStopDistance(pixels);
}

void EditControl::AlignLeft()
{
    SetAlignment(Qt::AlignLeft);
}

void EditControl::AlignCentre()
{
    SetAlignment(Qt::AlignHCenter);
}

void EditControl::AlignRight()
{
    SetAlignment(Qt::AlignRight);
}

void EditControl::SetAlignment(Qt::Alignment alignment)
{
    if (QLineEdit* edit = GetQLineEdit())
        edit->setAlignment(alignment);
}

void EditControl::OnFocusIn()
{
    // A disarmed flag skips the select-all once. It is armed again below whether or not anything
    // was selected, so the following focus-in selects as usual.
    if (m_SelectAllOnFocus && m_SelectAllArmed)
        SelectAll();
    m_SelectAllArmed = true;
}

bool EditControl::ApplyResourceMask()
{
    // The masker handles single line edits only, so a plain-text edit never reaches it.
    if (GetQLineEdit() == nullptr)
        return false;
    QtSingleEditControlResourceMasker masker(this);
    return masker.MaskEditControl();
}
