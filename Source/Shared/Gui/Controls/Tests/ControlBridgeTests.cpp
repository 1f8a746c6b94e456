// The signal bridges of the combo box, the edit control and the list box: the Qt
// widget's signals become calls of the control's callback, with the control.
#include "TestSupport/Gui/RecordingWindow.h"

#include "Gui/Controls/ComboBoxCallback.h"
#include "Gui/Controls/ComboBoxCallbackQObject.h"
#include "Gui/Controls/EditControlCallback.h"
#include "Gui/Controls/EditboxCallbackQObject.h"
#include "Gui/Controls/ListBoxCallback.h"
#include "Gui/Controls/ListboxCallbackQObject.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using TestSupport::EventLog;

namespace {

// The control pointers the bridges hand back are opaque to them; tests pass a marker.
template <typename Control>
Control* Marker(int& cell)
{
    // No Control exists at this address, so the pointer may be compared but never used to call a
    // method or read a field.
    return reinterpret_cast<Control*>(&cell);
}

// One recorder serves all three interfaces. The overloads are told apart by the type of the
// control, so the "combo", "edit" and "list" prefixes also show which interface was called.
struct RecordingCallbacks : ComboBoxCallback, EditControlCallback, ListBoxCallback
{
    EventLog log;
    // The address of the marker cell, to be set before any signal arrives. A bridge that hands
    // back another pointer gets a suffix in its log line, and the comparison with the expected log
    // fails.
    void* expected = nullptr;

    void Record(const char* what, const void* control)
    {
        log.push_back(std::string(what) + (control == expected ? "" : " (other control)"));
    }
    void OnSelectionChanged(GuiComboBox* box) override { Record("combo selection", box); }
    void OnReturnPressed(GuiComboBox* box) override { Record("combo return", box); }
    void OnEditTextChanged(GuiComboBox* box) override { Record("combo edit", box); }
    void OnActivated(GuiComboBox* box) override { Record("combo activated", box); }
    void OnTextChanged(EditControl* edit) override { Record("edit text", edit); }
    void OnReturnPressed(EditControl* edit) override { Record("edit return", edit); }
    void OnSelectionChanged(GuiListBox* list) override { Record("list selection", list); }
    void OnItemDoubleClicked(GuiListBox* list) override { Record("list double", list); }
};

} // namespace

TEST(CommandBridges, ComboBoxes)
{
    int cell = 0;
    RecordingCallbacks callbacks;
    callbacks.expected = &cell;

    QComboBox fixed;
    // The items are added before the bridge exists, because the first item becomes current on its
    // own and that change would otherwise be logged.
    fixed.addItems({QStringLiteral("One"), QStringLiteral("Two")});
    ComboBoxCallbackQObject fixedBridge(&callbacks, Marker<GuiComboBox>(cell), &fixed);
    fixed.setCurrentIndex(1);
    // A change by the program gives only a selection line, while the key also counts as the user's
    // choice and adds "combo activated". The log therefore holds two selections and one
    // activation.
    QTest::keyClick(&fixed, Qt::Key_Up);
    EXPECT_EQ(callbacks.log, EventLog({"combo selection", "combo selection", "combo activated"}));

    callbacks.log.clear();
    QComboBox editable;
    editable.setEditable(true);
    ComboBoxCallbackQObject editableBridge(&callbacks, Marker<GuiComboBox>(cell), &editable);
    QTest::keyClick(editable.lineEdit(), Qt::Key_Z);
    EXPECT_EQ(callbacks.log, EventLog({"combo edit"}));
    QTest::keyClick(editable.lineEdit(), Qt::Key_Return);
    // Looks for the one line instead of comparing the whole log, as Return in an editable combo
    // box can cause other signals too.
    EXPECT_NE(std::find(callbacks.log.begin(), callbacks.log.end(), "combo return"), callbacks.log.end());

    callbacks.log.clear();
    QComboBox madeEditableLater;
    // The box has no line edit when the bridge is made, so there is no Return signal to connect
    // to. Code that needs Return reported has to make the box editable first.
    ComboBoxCallbackQObject laterBridge(&callbacks, Marker<GuiComboBox>(cell), &madeEditableLater);
    madeEditableLater.setEditable(true);
    QTest::keyClick(madeEditableLater.lineEdit(), Qt::Key_Return);
    for (const std::string& line : callbacks.log)
        EXPECT_NE(line, "combo return") << "connected once, when the box was not editable";

    callbacks.log.clear();
    QComboBox silent;
    silent.addItems({QStringLiteral("One"), QStringLiteral("Two")});
    ComboBoxCallbackQObject silentBridge(nullptr, Marker<GuiComboBox>(cell), &silent);
    silent.setCurrentIndex(1);
    EXPECT_TRUE(callbacks.log.empty()) << "no callback: nothing to call";
}

TEST(CommandBridges, EditsAndLists)
{
    int cell = 0;
    RecordingCallbacks callbacks;
    callbacks.expected = &cell;

    QLineEdit line;
    // Declared after the edit and therefore destroyed before it, so the bridge doesn't outlive its
    // widget.
    std::unique_ptr<EditboxCallbackQObject> lineBridge(
        EditboxCallbackQObject::CreateForLineEdit(Marker<EditControl>(cell), &line, &callbacks));
    EXPECT_FALSE(lineBridge->IsPlainTextEdit());
    line.setText(QStringLiteral("set by the program"));
    // The two "edit text" lines come from these two letters; the setText before them logs nothing,
    // because a line edit reports only what the user types.
    QTest::keyClicks(&line, QStringLiteral("ab"));
    QTest::keyClick(&line, Qt::Key_Return);
    EXPECT_EQ(callbacks.log, EventLog({"edit text", "edit text", "edit return"}));

    callbacks.log.clear();
    QPlainTextEdit plain;
    std::unique_ptr<EditboxCallbackQObject> plainBridge(
        EditboxCallbackQObject::CreateForPlainTextEdit(Marker<EditControl>(cell), &plain, &callbacks));
    EXPECT_TRUE(plainBridge->IsPlainTextEdit());
    // Here the program's change is reported as well, unlike in the line edit. Return adds a line
    // break, which is the second text change, and no "edit return" follows.
    plain.setPlainText(QStringLiteral("set by the program"));
    QTest::keyClick(&plain, Qt::Key_Return);
    EXPECT_EQ(callbacks.log, EventLog({"edit text", "edit text"})) << "every change, and Return is only text";

    callbacks.log.clear();
    QListWidget list;
    list.addItems({QStringLiteral("a"), QStringLiteral("b")});
    ListboxCallbackQObject listBridge(Marker<GuiListBox>(cell), &list, &callbacks);
    list.setCurrentRow(1);
    // Emits the signal itself, so the test needs neither a shown list nor the position of the
    // item.
    emit list.itemDoubleClicked(list.item(1));
    EXPECT_EQ(callbacks.log, EventLog({"list selection", "list double"}));
}
