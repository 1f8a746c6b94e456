/*
 * Translates text and hot keys into QtTest key events for one widget. TypeText works character by
 * character, while SendKeyDown and SendKeyUp share SendKey and differ only in the action. The
 * widget is held by a QPointer and checked before sending, because handlers may delete it.
 */
#include "TestSupport/Gui/QtControlTestInterface.h"

#include "Gui/Drawing/HotKeyCode.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <QKeySequence>
#include <QTest>

namespace {

// The highest character QtTest's key simulation takes.
const ushort kLastTestCharacter = 255;

// The characters QTest::asciiToKey knows; it aborts the process on any other.
bool HasTestKey(ushort character)
{
    static const ushort kSingles[] = {0x08, 0x09, 0x0b, 0x0d, 0x1b};
    for (ushort single : kSingles)
        if (character == single)
            return true;
    // Leaves out 0x7f to 0x9f, so such characters are sent with key 0 and never reach asciiToKey.
    return (character >= 0x20 && character <= 0x7e) || (character >= 0xa0 && character <= 0xff);
}

bool IsLetterOrDigit(int virtualKey)
{
    return (virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z');
}

void SendKey(QWidget* widget, QTest::KeyAction action, const HotKeyCode& key)
{
    if (widget == nullptr)
        return;
    // Stays the space bar, without modifiers, when the hot key is not valid.
    Qt::Key qtKey = Qt::Key_Space;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (key.IsValid())
    {
        const int virtualKey = key.GetVirtualKey();
        // Letters and digits share their numbers with Qt's keys; other virtual keys do
        // not (37 is Left, Qt's 37 is '%'), so those go by their key sequence.
        if (IsLetterOrDigit(virtualKey))
            qtKey = static_cast<Qt::Key>(virtualKey);
        else
        {
            const QKeySequence sequence = key.ToQKeySequence();
            // The sequence entry holds key and modifiers in one number. The modifier bits are
            // masked off here because they are passed separately below.
            qtKey = static_cast<Qt::Key>(sequence.isEmpty() ? 0 : sequence[0] & ~Qt::KeyboardModifierMask);
        }
        HotKeyModifiers flags(key.HasShift(), key.HasControl(), key.HasAlt(), key.HasCommand(), false);
        modifiers = HotKeyModifiersToQtModifiers(flags);
    }
    QTest::sendKeyEvent(action, widget, qtKey, QTest::keyToAscii(qtKey), modifiers);
}

GuiControlTest* MakeQtControlTestInterface(QWidget* widget)
{
    return new TestSupport::QtControlTestInterface(widget);
}

} // namespace

namespace TestSupport {

void QtControlTestInterface::TypeText(const Kel::String& text)
{
    const QString units = ToQString(text);
    for (QChar unit : units)
    {
        // Checked for each character, since the handler of the previous one may have deleted the
        // widget.
        if (!m_Widget)
            return;
        // 'é' (0xE9) passes unchanged, while the euro sign (0x20AC) becomes 0 and so gets key 0 as
        // well.
        const ushort code = unit.unicode() <= kLastTestCharacter ? unit.unicode() : 0;
        const Qt::Key key = HasTestKey(code) ? QTest::asciiToKey(static_cast<char>(code)) : Qt::Key(0);
        QTest::sendKeyEvent(QTest::Click, m_Widget.data(), key, static_cast<char>(code), Qt::NoModifier);
    }
}

void QtControlTestInterface::SendKeyDown(const HotKeyCode& key)
{
    SendKey(m_Widget.data(), QTest::Press, key);
}

void QtControlTestInterface::SendKeyUp(const HotKeyCode& key)
{
    SendKey(m_Widget.data(), QTest::Release, key);
}

void InstallQtControlTestInterface()
{
    SetGuiControlTestFactory(&MakeQtControlTestInterface);
}

} // namespace TestSupport
