/*
 * Represents a key with its modifiers by forwarding queries to a system value reached through
 * m_Imp. A code is built from such a value, from a portable code, or from a Qt key event, which is
 * first translated to a Mac key code and Carbon modifiers. In the other direction it yields a
 * portable code, or a QKeySequence parsed from its native text. The queries use the value
 * unchecked, so a default HotKeyCodeMacValue stands in where there is none.
 */
#include "Gui/Drawing/HotKeyCode.h"

#include "Gui/Drawing/HotKeyCodeImp.h"
#include "Gui/Drawing/HotKeyCodeMacValue.h"
#include "Gui/Drawing/HotKeyCodeQKeyEventWrapper.h"
#include "Gui/Drawing/MacKeyboardLayout.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <algorithm>
#include <iterator>

namespace {

const int kModifierQtKeys[] = {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Meta, Qt::Key_Alt, Qt::Key_AltGr};
// Keys that never make a hot key, whatever the layout knows.
const int kIgnoredQtKeys[] = {0, Qt::Key_CapsLock, Qt::Key_NumLock};

template <size_t count>
bool Contains(const int (&keys)[count], int key)
{
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

IHotKeyCodeSystemValue* ValueOfCode(const PortableHotKeyCode& code)
{
    // Create may return null for a portable code; the fallback keeps GetValue usable.
    IHotKeyCodeSystemValue* value = IHotKeyCodeSystemValue::Create(code);
    return value != nullptr ? value : new HotKeyCodeMacValue();
}

} // namespace

HotKeyCode::HotKeyCode() : m_Imp(new HotKeyCodeImp(new HotKeyCodeMacValue()))
{
}

HotKeyCode::HotKeyCode(const IHotKeyCodeSystemValue& value) : m_Imp(new HotKeyCodeImp(value.Clone()))
{
}

HotKeyCode::HotKeyCode(const PortableHotKeyCode& code) : m_Imp(new HotKeyCodeImp(ValueOfCode(code)))
{
}

HotKeyCode::HotKeyCode(const HotKeyCode& other) : m_Imp(new HotKeyCodeImp(*other.m_Imp.Get()))
{
}

// Delegating first gives this object its own m_Imp, and the modifiers are then cleared through
// that one.
HotKeyCode::HotKeyCode(const HotKeyCode& other, WithoutModifiersTag) : HotKeyCode(other)
{
    m_Imp.Get()->GetValue().ClearModifiers();
}

HotKeyCode& HotKeyCode::operator=(const HotKeyCode& other)
{
    if (this != &other)
        m_Imp.Reset(new HotKeyCodeImp(*other.m_Imp.Get()));
    return *this;
}

HotKeyCode::~HotKeyCode() = default;

bool HotKeyCode::IsValid() const
{
    return GetValue().IsValid();
}

bool HotKeyCode::IsModifierKey() const
{
    return GetValue().IsModifierKey();
}

bool HotKeyCode::IsTextEditingKey() const
{
    return GetValue().IsTextEditingKey();
}

bool HotKeyCode::IsNavigationKey() const
{
    return GetValue().IsNavigationKey();
}

int HotKeyCode::GetVirtualKey() const
{
    return GetValue().GetVirtualKey();
}

int HotKeyCode::GetCharacter() const
{
    return GetValue().GetCharacter();
}

int HotKeyCode::GetTypedCharacter() const
{
    return GetValue().GetTypedCharacter();
}

bool HotKeyCode::HasShift() const
{
    return GetValue().GetModifiersConst().m_Shift;
}

bool HotKeyCode::HasControl() const
{
    return GetValue().GetModifiersConst().m_Control;
}

bool HotKeyCode::HasAlt() const
{
    return GetValue().GetModifiersConst().m_Alt;
}

bool HotKeyCode::HasCommand() const
{
    return GetValue().GetModifiersConst().m_Command;
}

Kel::String HotKeyCode::GetText(bool native) const
{
    return GetValue().GetText(native);
}

bool HotKeyCode::Equals(const HotKeyCode& other) const
{
    return GetValue().Equals(&other.GetValue());
}

PortableHotKeyCode* HotKeyCode::GetPortableCode() const
{
    return GetValue().GetPortableCode();
}

int HotKeyCode::GetPortableCodeValue() const
{
    // GetPortableCode hands over a new object or null, so it is held here to be freed on return;
    // null is reported as 0.
    const TOwnedPtr<PortableHotKeyCode> code(GetPortableCode());
    return code.Get() != nullptr ? code.Get()->GetCode() : 0;
}

const IHotKeyCodeSystemValue& HotKeyCode::GetValue() const
{
    return m_Imp.Get()->GetValue();
}

void HotKeyCode::SetData(IHotKeyCodeData* data)
{
    m_Imp.Get()->SetData(data);
}

IHotKeyCodeData* HotKeyCode::GetData() const
{
    return m_Imp.Get()->GetData();
}

HotKeyCode* HotKeyCode::FromQKeyEvent(const QKeyEvent& event)
{
    const int key = event.key();
    if (Contains(kIgnoredQtKeys, key))
        return nullptr;
    // The keypad flag is passed along because Qt uses the same key value for a digit on the main
    // row and on the keypad. A negative result means no key code was found, and the caller gets
    // null.
    const int keyCode = MacKeyboardLayout::KeyCodeFromQtKey(key, event.modifiers().testFlag(Qt::KeypadModifier));
    if (keyCode < 0)
        return nullptr;
    // These modifiers come from the application's current keyboard state, not from
    // event.modifiers().
    const HotKeyModifiers modifiers = QtModifiersToHotKeyModifiers(QGuiApplication::keyboardModifiers());
    const HotKeyCodeMacValue value(keyCode, HotKeyCodeMacValue::ToCarbonModifiers(modifiers), modifiers,
                                   Contains(kModifierQtKeys, key));
    // The caller owns the result and must expect null from the early returns above.
    auto* result = new HotKeyCode(value);
    result->SetData(new HotKeyCodeQKeyEventWrapper(event));
    return result;
}

HotKeyCode* HotKeyCode::FromModifiers(Qt::KeyboardModifiers modifiers)
{
    // There is no key here, only modifiers: key code and Carbon modifiers are 0, and the final
    // true is the flag that FromQKeyEvent sets for keys in kModifierQtKeys.
    return new HotKeyCode(HotKeyCodeMacValue(0, 0, QtModifiersToHotKeyModifiers(modifiers), true));
}

QKeySequence HotKeyCode::ToQKeySequence() const
{
    if (!IsValid())
        return QKeySequence();
    // GetText(true) and NativeText have to agree, since the sequence is parsed back from the text
    // just produced.
    return QKeySequence(ToQString(GetText(true)), QKeySequence::NativeText);
}

int HotKeyCode::GetShortcutContext() const
{
    const int character = GetCharacter();
    // Character 0 gives an empty text rather than one holding a NUL. Character 53 gives "5", which
    // selects kDigitShortcutContext, while 65 gives "A" and selects Qt::WindowShortcut.
    const Kel::String text = character == 0 ? Kel::String() : Kel::String(static_cast<wchar_t>(character), 1);
    return text.IsAllDigits() ? kDigitShortcutContext : Qt::WindowShortcut;
}

Kel::String QKeySequenceToText(const QKeySequence& sequence)
{
    // PortableText is Qt's platform-independent form, unlike the native text that ToQKeySequence
    // parses, so the two are not interchangeable.
    return FromQString(sequence.toString(QKeySequence::PortableText));
}
