/*
 * Checks that EditControl behaves alike over a QLineEdit and a QPlainTextEdit. Most tests attach a
 * control to a field of m_Page by its id, act through the control and read the result back through
 * it, through the Qt widget or from a recording callback. Selections are given as first and last
 * index, both inclusive, with -1..-1 for none. Page and control may be destroyed in either order,
 * and separate tests cover both cases.
 */
#include "FieldsTestForm.h"

#include "Gui/Controls/EditControl.h"
#include "Gui/Controls/WindowSignalBlocker.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <climits>

using namespace FieldsTests;

namespace {

std::string Text(const Kel::String& text)
{
    return ToQString(text).toStdString();
}

std::string Selection(EditControl& edit)
{
    // Both start at 0, so a GetSelection that wrote nothing would show as 0..0 and could not pass
    // for -1..-1.
    int first = 0;
    int last = 0;
    edit.GetSelection(first, last);
    return std::to_string(first) + ".." + std::to_string(last);
}

// The two kinds of field, each holding "abcdef".
struct FieldKind
{
    const char* name;
    int id;
};
const FieldKind kKinds[] = {{"line edit", kNameEditId}, {"plain-text edit", kNotesEditId}};

} // namespace

TEST_F(FieldsTest, SelectionAndReplacementInBothKinds)
{
    for (const FieldKind& kind : kKinds)
    {
        SCOPED_TRACE(kind.name);
        RecordingEditCallback callback;
        EditControl edit(m_Page.get(), &callback, kind.id);
        edit.SetText(L"abcdef");
        EXPECT_EQ(edit.IsMultiLine(), kind.id == kNotesEditId);
        // SetText has already told the callback once; clearing the log leaves only what the
        // replacements cause.
        callback.log.clear();

        EXPECT_EQ(Selection(edit), "-1..-1");
        edit.ReplaceSelection(L"XY");
        EXPECT_EQ(Text(edit.GetText()), "abcdef") << "nothing selected, nothing replaced";

        // Both ends count: 2 to 4 of "abcdef" is "cde". Replacing it with "XY" gives "abXYf" and
        // leaves the new text selected, 2..3. The log then holds a single entry, so the earlier
        // replacement without a selection told nothing.
        edit.SetSelection(2, 4);
        EXPECT_EQ(Selection(edit), "2..4");
        EXPECT_EQ(Text(edit.GetSelectedText()), "cde");
        edit.ReplaceSelection(L"XY");
        EXPECT_EQ(Text(edit.GetText()), "abXYf");
        EXPECT_EQ(Selection(edit), "2..3");
        EXPECT_EQ(callback.log, Log{"text"});

        // Equal indexes select one character, here the b of "abXYf".
        edit.SetSelection(1, 1);
        edit.ReplaceSelection(L"");
        EXPECT_EQ(Text(edit.GetText()), "aXYf");
        EXPECT_EQ(Selection(edit), "-1..-1") << "an empty text leaves nothing selected";
    }
}

TEST_F(FieldsTest, SelectionIndexesOutsideTheText)
{
    // A first index below 0 or past the end selects nothing, and so does a last index before the
    // first. A last index that is too large is cut to the end: 2 to 1000000000 gives 2..5. Index 6
    // is already one past the six characters. The extreme values would overflow a plain last -
    // first + 1.
    struct Case
    {
        int first;
        int last;
        const char* selection;
    } cases[] = {
        {-1, 3, "-1..-1"},    {7, 9, "-1..-1"},       {2, 1000000000, "2..5"}, {INT_MIN, INT_MAX, "-1..-1"},
        {0, INT_MAX, "0..5"}, {4, INT_MIN, "-1..-1"}, {6, 6, "-1..-1"},
    };
    for (const FieldKind& kind : kKinds)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(c.first) + ".." + std::to_string(c.last));
            EditControl edit(m_Page.get(), nullptr, kind.id);
            edit.SetText(L"abcdef");
            edit.SetSelection(c.first, c.last);
            EXPECT_EQ(Selection(edit), c.selection);
            EXPECT_EQ(Text(edit.GetText()), "abcdef");
        }
}

TEST_F(FieldsTest, SetTextTellsTheCallbackOnceUnlessBlocked)
{
    for (const FieldKind& kind : kKinds)
        for (bool blocked : {false, true})
        {
            SCOPED_TRACE(std::string(kind.name) + (blocked ? " blocked" : ""));
            RecordingEditCallback callback;
            EditControl edit(m_Page.get(), &callback, kind.id);
            // Another listener of the widget still hears its own signal.
            int heard = 0;
            // The listener is the context of the connection and is destroyed before the counter.
            // Without it the lambda would stay connected to the page's field and write to a dead
            // counter in the next round.
            QObject listener;
            if (QLineEdit* line = edit.GetQLineEdit())
                QObject::connect(line, &QLineEdit::textChanged, &listener, [&heard] { ++heard; });
            else
                QObject::connect(edit.GetQPlainTextEdit(), &QPlainTextEdit::textChanged, &listener,
                                 [&heard] { ++heard; });
            {
                // The inner block ends the blocking before the checks. A null blocker stands for
                // the unblocked round.
                std::unique_ptr<WindowSignalBlocker> blocker(blocked ? new WindowSignalBlocker(&edit) : nullptr);
                edit.SetText(L"first line\nsecond");
                edit.AppendText(L"!");
            }
            // SetText and AppendText tell the callback once each, hence 2. The widget's own signal
            // is only checked for having come at all, so the number of times Qt emits it does not
            // matter.
            EXPECT_EQ(callback.log.size(), blocked ? 0u : 2u);
            EXPECT_EQ(heard > 0, !blocked);
            EXPECT_EQ(Text(edit.GetText()), "first line\nsecond!");
        }
}

TEST_F(FieldsTest, TypingReachesTheCallback)
{
    ShowActive();
    RecordingEditCallback lineCallback;
    RecordingEditCallback notesCallback;
    EditControl line(m_Page.get(), &lineCallback, kNameEditId);
    EditControl notes(m_Page.get(), &notesCallback, kNotesEditId);

    line.SetFocus();
    QTest::keyClicks(line.GetQLineEdit(), "xy");
    QTest::keyClick(line.GetQLineEdit(), Qt::Key_Return);
    // Each letter changes the text once; Return changes nothing in a line edit and is told as a
    // command of its own.
    EXPECT_EQ(lineCallback.log, (Log{"text", "text", "return"}));

    notes.SetFocus();
    QTest::keyClick(notes.GetQPlainTextEdit(), Qt::Key_Q);
    QTest::keyClick(notes.GetQPlainTextEdit(), Qt::Key_Return);
    EXPECT_EQ(notesCallback.log, (Log{"text", "text"})) << "Return in a multi-line field is text, not a command";
}

TEST_F(FieldsTest, FocusSelectsAllUnlessTheProgramSelectedWhileHidden)
{
    EditControl edit(m_Page.get(), nullptr, kNameEditId);
    QLineEdit* otherFocus = Find<QLineEdit>(kPercentEditId);
    // The order matters: the selection must be made before ShowActive, while the page is still
    // hidden, to be kept at the first focus.
    edit.SetSelection(1, 2);
    ShowActive();

    edit.SetFocus();
    EXPECT_EQ(Selection(edit), "1..2") << "the selection made while hidden is kept once";
    // The focus has to leave first, as setting it on a field that already has it brings no new
    // focus event.
    otherFocus->setFocus();
    edit.SetFocus();
    EXPECT_EQ(Selection(edit), "0..5");

    edit.SetSelection(3, 3);
    otherFocus->setFocus();
    edit.SetFocus();
    EXPECT_EQ(Selection(edit), "0..5") << "a selection made while visible does not disarm";

    edit.SetSelectAllOnFocus(false);
    otherFocus->setFocus();
    edit.SetFocus();
    EXPECT_EQ(Selection(edit), "-1..-1") << "the line edit lost its selection with the focus";
}

TEST_F(FieldsTest, CodeMadeFields)
{
    // When several alignment bits are set, left wins over right and centre wins over right.
    // Without any, the field keeps Qt's own default, read here from a fresh QLineEdit.
    struct Case
    {
        unsigned style;
        Qt::Alignment alignment;
        bool frame;
    } cases[] = {
        {EditControl::EDIT_LEFT | EditControl::EDIT_RIGHT, Qt::AlignLeft, false},
        {EditControl::EDIT_RIGHT | EditControl::EDIT_CENTRE | EditControl::EDIT_FRAME, Qt::AlignHCenter, true},
        {EditControl::EDIT_RIGHT, Qt::AlignRight, false},
        {0, QLineEdit().alignment(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        // With a text, a place and a style the control makes its own field as a child of the page,
        // where the shorter constructor attaches to an existing one.
        EditControl edit(m_Page.get(), nullptr, 3001, L"made", 5, 6, 100, 24, c.style);
        QLineEdit* line = edit.GetQLineEdit();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->parentWidget(), m_Page->GetWidget().Get());
        EXPECT_EQ(line->geometry(), QRect(5, 6, 100, 24));
        EXPECT_EQ(line->alignment(), c.alignment);
        EXPECT_EQ(line->hasFrame(), c.frame);
        EXPECT_EQ(Text(edit.GetText()), "made");
    }

    // A QPointer turns null when its widget is deleted, so it can still be asked after the control
    // has gone.
    QPointer<QPlainTextEdit> made;
    {
        EditControl log(m_Page.get(), nullptr, 3002, L"line 1\nline 2\nline 3", 10, 100, 400, 80,
                        EditControl::EDIT_MULTILINE | EditControl::EDIT_READONLY);
        made = log.GetQPlainTextEdit();
        ASSERT_FALSE(made.isNull());
        EXPECT_TRUE(log.IsReadOnly());
        log.SetTabStopWidth(24);
        EXPECT_EQ(made->tabStopDistance(), 24);
        // Lines count from 1, and the selection leaves out the line break.
        log.SelectLine(2);
        EXPECT_EQ(Text(log.GetSelectedText()), "line 2");
        // A line break counts as one character: index 5 is the "1", 6 the break, 7 and 8 the "li"
        // of the second line.
        log.SetSelection(5, 8);
        EXPECT_EQ(Text(log.GetSelectedText()), "1\nli");
        // Without a parent the page no longer deletes the field, so only the control can.
        made->setParent(nullptr);
    }
    EXPECT_TRUE(made.isNull()) << "an owned field without parent goes with its control";
}

TEST_F(FieldsTest, FieldOfAnotherClassOrGoneAnswersEmptyValues)
{
    RecordingEditCallback callback;
    // A caption is neither kind of edit field. The controls are held by pointer so that they can
    // outlive the page and be destroyed at a chosen moment.
    auto label = std::make_unique<EditControl>(m_Page.get(), &callback, kCaptionId);
    auto line = std::make_unique<EditControl>(m_Page.get(), &callback, kNameEditId);
    for (EditControl* edit : {label.get(), line.get()})
    {
        // The label takes its turn while the page exists; the page is destroyed just before the
        // line edit's turn and takes that field with it.
        if (edit == line.get())
            m_Page.reset();
        edit->SetText(L"new");
        edit->SetSelection(0, 1);
        edit->SelectAll();
        edit->SetReadOnly(true);
        edit->ReplaceSelection(L"x");
        EXPECT_TRUE(edit->GetText().IsEmpty());
        EXPECT_TRUE(edit->GetSelectedText().IsEmpty());
        EXPECT_EQ(Selection(*edit), "-1..-1");
        EXPECT_FALSE(edit->IsReadOnly());
        EXPECT_FALSE(edit->IsMultiLine());
    }
    EXPECT_TRUE(callback.log.empty());
    // Both controls end after their page, so their destructors must not reach for it or its
    // widgets.
    line.reset();
    label.reset();
}

TEST_F(FieldsTest, ControlsMayGoBeforeTheirForm)
{
    RecordingEditCallback callback;
    auto edit = std::make_unique<EditControl>(m_Page.get(), &callback, kNameEditId);
    // The field belongs to the page, so this pointer stays valid after the control has gone.
    QLineEdit* widget = edit->GetQLineEdit();
    edit.reset();
    widget->setText(QStringLiteral("after"));
    QTest::keyClick(widget, Qt::Key_A);
    EXPECT_TRUE(callback.log.empty()) << "the bridge went with its control";
}

TEST_F(FieldsTest, LongTextsWithControlCharactersStayPlain)
{
    // A megabyte of text from outside, with markup and control characters.
    QString outside;
    // One piece is 16 characters long, so 65536 rounds reach the size exactly.
    while (outside.size() < 1024 * 1024)
        outside += QStringLiteral("<b>x</b>\x01\x1b\t&amp;");
    for (const FieldKind& kind : kKinds)
    {
        SCOPED_TRACE(kind.name);
        RecordingEditCallback callback;
        EditControl edit(m_Page.get(), &callback, kind.id);
        edit.SetText(FromQString(outside));
        EXPECT_EQ(callback.log.size(), 1u);
        const QString shown = ToQString(edit.GetText());
        // The limit is read from the widget, so the check holds whatever length the form sets.
        if (kind.id == kNotesEditId)
            EXPECT_EQ(shown, outside) << "the whole text, as it came";
        else
            EXPECT_EQ(shown, outside.left(edit.GetQLineEdit()->maxLength())) << "cut at the line edit's length";
    }
}
