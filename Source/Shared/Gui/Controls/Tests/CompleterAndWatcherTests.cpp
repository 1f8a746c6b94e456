/*
 * Checks text completion in edit controls and a file system watcher that passes changes on to a
 * callback. The completion tests give CompleterEditControl a list of names, type into its line
 * edit or send it focus events, and read the chosen text from a recording listener. They also
 * cover a multi-line field, which gets no completer, and a form destroyed before its control. The
 * watcher test changes real files in the temporary folder and runs the event loop until the
 * callback has heard of them.
 */
#include "FieldsTestForm.h"

#include "Gui/Controls/CompleterCallback.h"
#include "Gui/Controls/CompleterEditControl.h"
#include "Gui/Controls/FileSystemWatcherCallback.h"
#include "Gui/Controls/FileSystemWatcherQObject.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "TestSupport/Gui/PumpEvents.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <algorithm>

using FieldsTests::FieldsTest;
using FieldsTests::kNameEditId;
using FieldsTests::kNotesEditId;
using FieldsTests::Log;

namespace {

struct RecordingListener : CompleterCallback
{
    Log log;
    void OnCompletionChosen(const Kel::String& text) override { log.push_back(ToQString(text).toStdString()); }
};

Kel::StringList Names(std::initializer_list<const wchar_t*> names)
{
    Kel::StringList list;
    for (const wchar_t* name : names)
        list.Append(name);
    return list;
}

// Delivers the event directly, before returning and without moving the real keyboard focus. That
// allows two focus-ins in a row, which real focus changes wouldn't produce.
void SendFocus(QWidget* widget, QEvent::Type type)
{
    QFocusEvent event(type, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST_F(FieldsTest, CompletionsAreOfferedInAnyCaseAndChosenOnce)
{
    ShowActive();
    RecordingListener listener;
    CompleterEditControl control(m_Page.get(), nullptr, &listener, kNameEditId);
    QLineEdit* edit = control.GetQLineEdit();
    ASSERT_NE(edit, nullptr);
    control.SetCompletions(Names({L"Alpha", L"Beta"}));
    // The second list replaces the first completely. A completer or connection left over from the
    // first call would show as a second child here or as a second line in the listener's log.
    control.SetCompletions(Names({L"Server One", L"Server Two", L"Other"}));
    EXPECT_EQ(edit->findChildren<QCompleter*>().size(), 1) << "the first completer went";
    EXPECT_EQ(edit->completer(), control.GetCompleter());

    edit->clear();
    edit->setFocus();
    // Typed in another case than the names. "server t" is the start of Server Two only, so one
    // completion is left and it is the current one.
    QTest::keyClicks(edit, "sERVER t");
    QCompleter* completer = control.GetCompleter();
    EXPECT_EQ(completer->completionCount(), 1);
    EXPECT_EQ(ToQString(control.GetCurrentCompletion()), QStringLiteral("Server Two"));
    ASSERT_TRUE(completer->popup()->isVisible());
    // Down moves to the first row of the pop-up and Return chooses it, which both fills the edit
    // and tells the listener.
    QTest::keyClick(completer->popup(), Qt::Key_Down);
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    EXPECT_EQ(listener.log, Log({"Server Two"})) << "one bridge: heard once";
    EXPECT_EQ(edit->text(), QStringLiteral("Server Two"));

    // The list itself compares exactly.
    EXPECT_TRUE(control.HasCompletion(L"Other"));
    EXPECT_FALSE(control.HasCompletion(L"other"));
    EXPECT_FALSE(control.HasCompletion(L"Oth"));
}

TEST_F(FieldsTest, FocusFromOutsideSelectsTheTextOnce)
{
    CompleterEditControl control(m_Page.get(), nullptr, nullptr, kNameEditId);
    control.SetSelectAllOnFocus(false);
    QLineEdit* edit = control.GetQLineEdit();
    edit->setText(QStringLiteral("abcdef"));
    // Starts at position 1 and takes two characters, "bc". A partial selection shows whether a
    // focus-in selects everything or leaves the selection alone.
    edit->setSelection(1, 2);
    SendFocus(edit, QEvent::FocusIn);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("abcdef")) << "whatever the select-all switch says";
    edit->setSelection(1, 2);
    SendFocus(edit, QEvent::FocusIn);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("bc")) << "a second focus-in selects nothing";
    // Losing the focus is what lets the next focus-in select everything again.
    SendFocus(edit, QEvent::FocusOut);
    SendFocus(edit, QEvent::FocusIn);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("abcdef"));

    // Over a multi-line field: the list is kept, nothing is offered or selected.
    CompleterEditControl notes(m_Page.get(), nullptr, nullptr, kNotesEditId);
    notes.SetCompletions(Names({L"Alpha"}));
    EXPECT_TRUE(notes.HasCompletion(L"Alpha"));
    EXPECT_EQ(notes.GetCompleter(), nullptr);
    EXPECT_TRUE(notes.GetCurrentCompletion().IsEmpty());
    QPlainTextEdit* plain = notes.GetQPlainTextEdit();
    plain->setPlainText(QStringLiteral("text"));
    SendFocus(plain, QEvent::FocusIn);
    EXPECT_FALSE(plain->textCursor().hasSelection());
}

TEST_F(FieldsTest, ACompleterWhoseFormGoesFirstIsNotDeletedTwice)
{
    RecordingListener listener;
    CompleterEditControl control(m_Page.get(), nullptr, &listener, kNameEditId);
    control.SetCompletions(Names({L"Alpha"}));
    // The QPointer becomes null when the completer is deleted, which shows that it went with the
    // form.
    QPointer<QCompleter> completer = control.GetCompleter();
    m_Page.reset();
    EXPECT_TRUE(completer.isNull());
    EXPECT_EQ(control.GetCompleter(), nullptr);
    EXPECT_TRUE(control.GetCurrentCompletion().IsEmpty());
    // The names are still kept and can be asked for, although there is no edit left to offer them
    // in. The control's destructor runs after this and must not touch the completer that is
    // already gone.
    control.SetCompletions(Names({L"Beta"}));
    EXPECT_TRUE(control.HasCompletion(L"Beta"));
}

namespace {

struct RecordingWatcherCallback : FileSystemWatcherCallback
{
    Log log;
    void OnFileChanged(const QString& path) override
    {
        // Logs only the file name, because the temporary folder differs between machines.
        log.push_back("file " + QFileInfo(path).fileName().toStdString());
    }
    void OnDirectoryChanged(const QString&) override { log.push_back("folder"); }
};

// How long a change may take to be reported; inotify reports within milliseconds.
constexpr int kWatchTimeoutMs = 5000;

} // namespace

TEST(FileSystemWatcher, ChangesReachTheCallback)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/watched");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/notes.txt");
    QFile file(path);
    // The file has to exist before it is watched: adding the missing path below is refused with
    // false.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    RecordingWatcherCallback callback;
    FileSystemWatcherQObject watcher(nullptr, &callback);
    EXPECT_TRUE(watcher.AddPath(path));
    // The folder is watched as well as the file, since a new file in it is a change of the folder.
    EXPECT_TRUE(watcher.AddFilePath(folder));
    EXPECT_FALSE(watcher.AddPath(folder + QStringLiteral("/missing.txt")));

    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("changed");
    // Closing writes out what QFile still buffers. Without it the change might not reach the disk
    // while the test is waiting.
    file.close();
    // Notifications arrive through the event loop, so it has to run while waiting. The log is
    // searched for the line rather than compared as a whole, because one change may be reported
    // more than once.
    const auto heard = [&](const std::string& line) {
        return TestSupport::PumpEventsUntil(
            [&] { return std::find(callback.log.begin(), callback.log.end(), line) != callback.log.end(); },
            kWatchTimeoutMs);
    };
    EXPECT_TRUE(heard("file notes.txt"));
    QFile(folder + QStringLiteral("/new.txt")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(heard("folder"));

    // Without listener nothing is called.
    FileSystemWatcherQObject silent(nullptr, nullptr);
    silent.fileChanged(path);
    silent.directoryChanged(folder);
}
