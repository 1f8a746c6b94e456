/*
 * Turns a Mac key code and its layout character into the forms used to compare, store and show a
 * shortcut. The constructors fill both fields, either by asking the keyboard layout or by
 * unpacking a portable code, and the queries work from them and the modifiers. GetVirtualKey maps
 * the pair to a Windows virtual key, on which the navigation and text-editing tests rest. Where
 * the key table has a row, it takes precedence over arithmetic or text built from the character.
 */
#include "Gui/Drawing/HotKeyCodeMacValue.h"

#include "Gui/Drawing/MacKeyTable.h"
#include "Gui/Drawing/MacKeyboardLayout.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Utils/AnsiString.h"

#include <QKeySequence>
#include <QStringList>
#include <algorithm>
#include <iterator>

namespace {

// Windows virtual keys of the characters that no table row names.
const int kFirstPunctuation = 33;
const int kLastPunctuation = 47;
const int kPunctuationOffset = 176;
const int kFirstBracketRange = 91;
const int kLastBracketRange = 96;
const int kBracketRangeOffset = 144;

// The key that stands in for a modifier key's missing character in a text; its one
// character is cut from the result, leaving the modifiers and their separator.
const char kPlaceholderKey[] = "A";

const int kNavigationKeys[] = {12, 46, 37, 39, 13, 14, 27, 36, 35, 38, 40};

bool InRange(int value, int first, int last)
{
    return value >= first && value <= last;
}

// One 8-bit character in the system encoding; empty for 0 and bytes that are no text.
Kel::String CharacterText(int c)
{
    const char bytes[] = {static_cast<char>(c & 0xFF), '\0'};
    return Kel::String(bytes, -1);
}

} // namespace

HotKeyCodeMacValue::HotKeyCodeMacValue(int keyCode, int nativeModifiers, const HotKeyModifiers& modifiers,
                                       bool isModifierKey) :
    m_Valid(true),
    m_Modifiers(modifiers),
    m_KeyCode(static_cast<uint16_t>(keyCode)),
    m_Character(0),
    m_IsModifierKey(isModifierKey)
{
    // The modified character is dropped here; GetTypedCharacter asks the layout again when it is
    // wanted. If the translation fails, m_Character keeps its initial 0.
    int modified = 0;
    TranslateKey(keyCode, nativeModifiers, m_Character, modified);
}

HotKeyCodeMacValue::HotKeyCodeMacValue(const PortableHotKeyCode& code) :
    m_Valid(code.GetCode() != 0),
    m_Modifiers(code.GetModifiers())
{
    const uint32_t bits = static_cast<uint32_t>(code.GetCode());
    // For example, 0x00000041 has no key-code bits, so it becomes kNoKeyCode with character 0x41,
    // while 0x0024000D gives key code 0x24 and character 0x0D. Only the all-zero code leaves the
    // key code at 0.
    m_KeyCode = static_cast<uint16_t>((bits >> 16) & 0xFF);
    if (m_KeyCode == 0 && bits != 0)
        m_KeyCode = kNoKeyCode;
    m_Character = static_cast<uint16_t>(bits & 0xFF);
}

bool HotKeyCodeMacValue::TranslateKey(int keyCode, int carbonModifiers, uint16_t& baseCharacter, int& modifiedCharacter)
{
    // The layout works on an int, so the character goes through a local and is written back, cut
    // to 16 bits, only on success.
    int base = baseCharacter;
    if (!MacKeyboardLayout::TranslateKey(keyCode, carbonModifiers, base, modifiedCharacter))
        return false;
    baseCharacter = static_cast<uint16_t>(base);
    return true;
}

int HotKeyCodeMacValue::ToCarbonModifiers(const HotKeyModifiers& modifiers)
{
    using namespace MacKeyboardLayout;
    return (modifiers.m_Shift ? kCarbonShiftFlag : 0) | (modifiers.m_Control ? kCarbonControlFlag : 0) |
           (modifiers.m_Alt ? kCarbonOptionFlag : 0) | (modifiers.m_Command ? kCarbonCommandFlag : 0);
}

int HotKeyCodeMacValue::GetVirtualKey() const
{
    if (const MacKeyRow* row = MacKeyTable::FindByCharacter(m_KeyCode, m_Character))
        return row->m_WindowsKey;
    if (InRange(m_Character, kFirstPunctuation, kLastPunctuation))
        return m_Character + kPunctuationOffset;
    if (InRange(m_Character, kFirstBracketRange, kLastBracketRange))
        return m_Character + kBracketRangeOffset;
    // Letters and digits need no mapping, since Windows uses their upper-case character as the
    // virtual key: "A" is 65 in both.
    return m_Character;
}

PortableHotKeyCode* HotKeyCodeMacValue::GetPortableCode() const
{
    const bool tableKey = MacKeyTable::FindExact(m_KeyCode, m_Character) != nullptr;
    // A table key keeps its character as it is, because upper-casing could turn it into another
    // one. For the rest, the cast to unsigned char stops a character of 0x80 or more from
    // sign-extending into the modifier and key-code bits.
    uint32_t code =
        tableKey ? m_Character : static_cast<unsigned char>(AnsiString::ToUpperChar(static_cast<char>(m_Character)));
    code += ModifiersToPortableBits(m_Modifiers, false);
    // kNoKeyCode is left out: shifted, it would fill bits 16-31 and read back as key code 0xFF.
    // Left at zero, the bits give kNoKeyCode again when the code is read.
    if (m_KeyCode != kNoKeyCode)
        code += static_cast<uint32_t>(m_KeyCode) << 16;
    return new PortableHotKeyCode(static_cast<int>(code), HOTKEY_PLATFORM_MAC);
}

bool HotKeyCodeMacValue::Equals(const IHotKeyCodeSystemValue* other) const
{
    const auto* mac = dynamic_cast<const HotKeyCodeMacValue*>(other);
    if (mac == nullptr)
        return false;
    const bool otherFunction = MacKeyTable::IsFunctionKey(mac->m_KeyCode);
    const bool otherKeypad = MacKeyTable::IsKeypadKey(mac->m_KeyCode);
    const bool sameModifiers = m_Modifiers == mac->m_Modifiers;
    // With equal modifiers a function key is known by its key code alone; the characters are not
    // compared.
    if (otherFunction && sameModifiers)
        return m_KeyCode == mac->m_KeyCode;
    // Without modifiers a keypad digit differs from the same digit on the main keyboard, because
    // their key codes differ.
    if ((otherFunction || otherKeypad) && m_Modifiers.IsEmpty() && mac->m_Modifiers.IsEmpty())
        return m_KeyCode == mac->m_KeyCode;
    if (otherKeypad && !mac->m_Modifiers.IsEmpty() && sameModifiers)
        return m_Character == mac->m_Character;
    // Function and keypad pairs not settled above are unequal. This includes a keypad key on this
    // side against a main-keyboard key as other, even when character and modifiers agree.
    if (otherFunction || otherKeypad || MacKeyTable::IsFunctionKey(m_KeyCode) || MacKeyTable::IsKeypadKey(m_KeyCode))
        return false;
    // Key codes play no part for ordinary keys, so a stored code without key-code bits still
    // matches a key event with the same character.
    return m_Character == mac->m_Character && sameModifiers;
}

Kel::String HotKeyCodeMacValue::GetText(bool native) const
{
    if (!m_Valid)
        return Kel::String();
    QKeySequence sequence;
    bool placeholder = false;
    if (const MacKeyRow* row = MacKeyTable::FindForText(m_KeyCode, m_Character))
        sequence = QKeySequence(row->m_QtKey | static_cast<int>(HotKeyModifiersToQtModifiers(m_Modifiers)));
    else
    {
        // These are Qt's portable names, in which "Ctrl" is the Command key and "Meta" the Control
        // key. Command and Shift with S build "Shift+Ctrl+S", which Qt parses whatever the order
        // of the modifiers.
        QStringList parts;
        if (m_Modifiers.m_Control)
            parts << QStringLiteral("Meta");
        if (m_Modifiers.m_Shift)
            parts << QStringLiteral("Shift");
        if (m_Modifiers.m_Alt)
            parts << QStringLiteral("Alt");
        if (m_Modifiers.m_Command)
            parts << QStringLiteral("Ctrl");
        placeholder = m_IsModifierKey;
        parts << (placeholder ? QString::fromLatin1(kPlaceholderKey) : ToQString(CharacterText(m_Character)));
        sequence = QKeySequence::fromString(parts.join(QLatin1Char('+')), QKeySequence::PortableText);
    }
    QString text = sequence.toString(native ? QKeySequence::NativeText : QKeySequence::PortableText);
    // For the Shift key held as Shift, "Shift+A" becomes "Shift+".
    if (placeholder)
        text.chop(1);
    return FromQString(text);
}

int HotKeyCodeMacValue::GetTypedCharacter() const
{
    uint16_t base = 0;
    int modified = 0;
    // The native flags given to the constructor are not stored, so they are rebuilt from the
    // modifier record.
    TranslateKey(m_KeyCode, ToCarbonModifiers(m_Modifiers), base, modified);
    const Kel::String text = CharacterText(modified);
    return text.IsEmpty() ? 0 : static_cast<int>(text[0]);
}

bool HotKeyCodeMacValue::IsNavigationKey() const
{
    const int key = GetVirtualKey();
    return key != 0 &&
           std::find(std::begin(kNavigationKeys), std::end(kNavigationKeys), key) != std::end(kNavigationKeys);
}

bool HotKeyCodeMacValue::IsTextEditingKey() const
{
    return IsTextEditingVirtualKey(GetVirtualKey(), true);
}
