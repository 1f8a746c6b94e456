/*
 * Checks how Qt key events become hot keys and how a hot key holds on to the data behind it.
 * Simulated presses go through QTest into a widget whose handler converts them with FromQKeyEvent
 * and stores the results; helpers turn the latest one into a line of text that a table row can
 * spell out. Other tests call FromQKeyEvent directly, where the event's modifiers or lifetime must
 * be controlled by hand. Modifier state belongs to the QApplication and is shared by the tests, so
 * a key held down in one has to be released there.
 */
#include "Gui/Drawing/HotKeyCode.h"
#include "Gui/Drawing/HotKeyCodeMacValue.h"
#include "Gui/Drawing/HotKeyCodeQKeyEventWrapper.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Makes a hot key of every key press it receives, as windows do; null when none.
class KeyRecorder : public QWidget
{
public:
    // Owns the converted presses in order of arrival. A press that gives no hot key still adds a
    // null entry, so the size counts presses and not hot keys.
    std::vector<std::unique_ptr<HotKeyCode>> m_Presses;

protected:
    // The raw pointer from FromQKeyEvent passes into a unique_ptr here, which makes the recorder
    // its owner.
    void keyPressEvent(QKeyEvent* event) override { m_Presses.emplace_back(HotKeyCode::FromQKeyEvent(*event)); }
};

// The hot key as one line: text, Mac key code and character, Windows key, typed character.
std::string Describe(const HotKeyCode* hotKey)
{
    if (hotKey == nullptr)
        return "none";
    // The cast is to a reference, so a value of another kind throws std::bad_cast and fails the
    // test instead of printing wrong numbers.
    const auto& mac = dynamic_cast<const HotKeyCodeMacValue&>(hotKey->GetValue());
    std::ostringstream line;
    line << "\"" << ToQString(hotKey->GetText(false)).toStdString() << "\" mac " << mac.GetKeyCode() << "/"
         << mac.GetMacCharacter() << " windows " << hotKey->GetVirtualKey() << " typed " << hotKey->GetTypedCharacter();
    return line.str();
}

std::string LastPress(KeyRecorder& recorder)
{
    // "nothing" means that no press arrived, while "none" from Describe means that one arrived and
    // gave no hot key.
    return recorder.m_Presses.empty() ? "nothing" : Describe(recorder.m_Presses.back().get());
}

} // namespace

// Runs one key per row and compares the whole description, so a change in text, key code or
// character shows up in a single string. Key_1 and Key_Exclam with Shift expect the same line:
// both are key 18 with the character 49 ('1'), and the typed character is 33 ('!').
TEST(HotKeyEvents, KeysReadThroughTheFixedLayoutAgreeInTextWindowsKeyAndQtKey)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Written in the format of Describe, so a change to that format has to be carried into
        // these rows.
        const char* expected;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, "\"A\" mac 0/65 windows 65 typed 65"},
        {Qt::Key_A, Qt::ControlModifier, "\"Ctrl+A\" mac 0/65 windows 65 typed 65"},
        {Qt::Key_A, Qt::MetaModifier, "\"Meta+A\" mac 0/65 windows 65 typed 65"},
        {Qt::Key_1, Qt::ShiftModifier, "\"Shift+1\" mac 18/49 windows 49 typed 33"},
        {Qt::Key_Exclam, Qt::ShiftModifier, "\"Shift+1\" mac 18/49 windows 49 typed 33"},
        {Qt::Key_BraceLeft, Qt::ShiftModifier, "\"Shift+[\" mac 33/91 windows 235 typed 123"},
        // The main "/" shares its character with a keypad row, and takes its Windows key.
        {Qt::Key_Slash, Qt::NoModifier, "\"/\" mac 44/47 windows 106 typed 47"},
        {Qt::Key_F1, Qt::ControlModifier, "\"Ctrl+F1\" mac 122/16 windows 112 typed 16"},
        {Qt::Key_F17, Qt::NoModifier, "\"F17\" mac 64/88 windows 128 typed 88"},
        {Qt::Key_Space, Qt::AltModifier, "\"Alt+Space\" mac 49/32 windows 32 typed 32"},
        {Qt::Key_Return, Qt::NoModifier, "\"Return\" mac 36/13 windows 13 typed 13"},
        {Qt::Key_Delete, Qt::NoModifier, "\"Del\" mac 117/127 windows 46 typed 127"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "\"Shift+Tab\" mac 48/9 windows 9 typed 9"},
        // The keypad by position: its "/", "*" and "-" are a Mac keypad's "=", "/" and "*".
        {Qt::Key_Slash, Qt::KeypadModifier, "\"/\" mac 81/61 windows 111 typed 61"},
        {Qt::Key_Asterisk, Qt::KeypadModifier, "\"*\" mac 75/47 windows 106 typed 47"},
        {Qt::Key_Minus, Qt::KeypadModifier, "\"-\" mac 67/42 windows 109 typed 42"},
        {Qt::Key_Plus, Qt::KeypadModifier, "\"+\" mac 69/43 windows 107 typed 43"},
        {Qt::Key_Enter, Qt::KeypadModifier, "\"Enter\" mac 76/3 windows 14 typed 3"},
        {Qt::Key_5, Qt::KeypadModifier, "\"5\" mac 87/53 windows 53 typed 53"},
        {Qt::Key_Period, Qt::KeypadModifier, "\".\" mac 65/46 windows 222 typed 46"},
        {Qt::Key_Home, Qt::KeypadModifier, "\"Home\" mac 115/1 windows 36 typed 1"},
        {Qt::Key_Shift, Qt::NoModifier, "\"\" mac 56/0 windows 0 typed 0"},
        {Qt::Key_CapsLock, Qt::NoModifier, "none"},
        {Qt::Key_NumLock, Qt::NoModifier, "none"},
        {Qt::Key_Insert, Qt::NoModifier, "none"},
        {Qt::Key_Adiaeresis, Qt::NoModifier, "none"},
        {Qt::Key_Super_L, Qt::NoModifier, "none"},
    };
    KeyRecorder recorder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        // With modifiers, QTest sends presses of the modifier keys before the key itself.
        // Comparing the last press therefore picks the key of the row.
        QTest::keyClick(&recorder, c.key, c.modifiers);
        EXPECT_EQ(LastPress(recorder), c.expected);
    }

    // A key of 0 names no key, and the conversion has to answer null for it. The event is built by
    // hand, so the recorder plays no part.
    QKeyEvent keyZero(QEvent::KeyPress, 0, Qt::NoModifier);
    EXPECT_EQ(HotKeyCode::FromQKeyEvent(keyZero), nullptr);
}

TEST(HotKeyEvents, ModifierKeysAreHotKeysOfTheirOwn)
{
    KeyRecorder recorder;
    QTest::keyClick(&recorder, Qt::Key_Shift);
    ASSERT_NE(recorder.m_Presses.back(), nullptr);
    EXPECT_TRUE(recorder.m_Presses.back()->IsModifierKey());

    // Pressing Ctrl+Alt+K: Ctrl and Alt arrive first, each a modifier key.
    recorder.m_Presses.clear();
    QTest::keyClick(&recorder, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    // Three presses are Ctrl, Alt and K. This is an ASSERT because the lines below index up to 2.
    ASSERT_EQ(recorder.m_Presses.size(), 3u);
    EXPECT_TRUE(recorder.m_Presses[0]->IsModifierKey());
    EXPECT_TRUE(recorder.m_Presses[1]->IsModifierKey());
    // The modifier being pressed is not yet part of its own hot key: at the Alt press just Ctrl
    // counts as held, hence "Ctrl+" and not "Ctrl+Alt+".
    EXPECT_EQ(ToQString(recorder.m_Presses[1]->GetText(false)), "Ctrl+") << "Alt goes down while Ctrl is held";
    EXPECT_FALSE(recorder.m_Presses[2]->IsModifierKey());
    EXPECT_EQ(ToQString(recorder.m_Presses[2]->GetText(false)), "Ctrl+Alt+K");
}

TEST(HotKeyEvents, ModifiersComeFromTheApplicationNotTheEvent)
{
    KeyRecorder recorder;
    // Hold Ctrl and K: the application now knows Ctrl is down.
    QTest::keyPress(&recorder, Qt::Key_K, Qt::ControlModifier);
    // The rest of the test means nothing unless Ctrl really is held, so it stops here otherwise.
    ASSERT_EQ(QApplication::keyboardModifiers(), Qt::ControlModifier);

    // An event handed over directly, with modifiers of its own.
    const QKeyEvent event(QEvent::KeyPress, Qt::Key_B, Qt::ShiftModifier | Qt::AltModifier, QStringLiteral("B"));
    // The event claims Shift and Alt while the application holds Ctrl. The result "Ctrl+B" shows
    // that the event supplies the key and the application the modifiers.
    const std::unique_ptr<HotKeyCode> hotKey(HotKeyCode::FromQKeyEvent(event));
    ASSERT_NE(hotKey, nullptr);
    EXPECT_EQ(ToQString(hotKey->GetText(false)), "Ctrl+B");
    // Undoes the press above; a Ctrl left down would find its way into hot keys that later tests
    // build from events.
    QTest::keyRelease(&recorder, Qt::Key_K, Qt::ControlModifier);
}

TEST(HotKeyEvents, HotKeyKeepsItsOwnCopyOfTheEvent)
{
    std::unique_ptr<HotKeyCode> original;
    {
        // Auto-repeat and a count of 3 differ from the constructor's defaults, so a copy that
        // dropped them would be noticed. The event dies at the end of this block, before the hot
        // key is used.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q"), true, 3);
        original.reset(HotKeyCode::FromQKeyEvent(event));
    }
    ASSERT_NE(original, nullptr);
    const auto* data = dynamic_cast<HotKeyCodeQKeyEventWrapper*>(original->GetData());
    ASSERT_NE(data, nullptr);

    // Covers both ways of copying: the constructor here, and assignment over an already built hot
    // key below.
    const HotKeyCode copy(*original);
    HotKeyCode assigned;
    assigned = copy;
    // The cast gives both list elements the type const HotKeyCode*, which the braced list needs to
    // deduce its element type.
    for (const HotKeyCode* hotKey : {&copy, static_cast<const HotKeyCode*>(&assigned)})
    {
        const auto* copied = dynamic_cast<HotKeyCodeQKeyEventWrapper*>(hotKey->GetData());
        ASSERT_NE(copied, nullptr);
        EXPECT_NE(copied, data);
        // Both the wrapper and the event inside it must be separate objects; a new wrapper around
        // the old event would still depend on the original.
        EXPECT_NE(copied->GetEvent(), data->GetEvent());
        const QKeyEvent& event = *copied->GetEvent();
        EXPECT_EQ(event.type(), QEvent::KeyPress);
        EXPECT_EQ(event.key(), Qt::Key_Q);
        EXPECT_EQ(event.modifiers(), Qt::ControlModifier);
        EXPECT_EQ(event.text(), QStringLiteral("q"));
        EXPECT_TRUE(event.isAutoRepeat());
        EXPECT_EQ(event.count(), 3);
        EXPECT_TRUE(hotKey->Equals(*original));
    }
    // From here on data may no longer be used, as it points into the original's data.
    original.reset();
    EXPECT_EQ(copy.GetData()->IsOwned(), true) << "the copy outlives the original's event";
    EXPECT_EQ(dynamic_cast<HotKeyCodeQKeyEventWrapper*>(copy.GetData())->GetEvent()->key(), Qt::Key_Q);
}

TEST(HotKeyEvents, DataThatIsNotOwnedIsShared)
{
    class SharedData : public IHotKeyCodeData
    {
    public:
        bool IsOwned() const override { return false; }
        // Cloning would give a different address, so the pointer comparisons below would expose a
        // copy that cloned instead of sharing.
        IHotKeyCodeData* Clone() const override { return new SharedData; }
    };
    // Lives on the stack and is declared before the hot keys, so it outlives both. A hot key that
    // deleted it would be freeing memory that never came from new.
    SharedData shared;
    HotKeyCode first;
    first.SetData(&shared);
    const HotKeyCode second(first);
    EXPECT_EQ(second.GetData(), &shared);
    // Clearing one hot key's data must leave the other's pointer as it was.
    first.SetData(nullptr);
    EXPECT_EQ(first.GetData(), nullptr);
    EXPECT_EQ(second.GetData(), &shared) << "and never deleted by its hot keys";
}
