/*
 * Translates between packed hot key codes and separate modifier flags. The character constructor
 * builds a Mac code and delegates to the main one, so the modifier record is derived in a single
 * place. ModifiersToPortableBits goes the other way and yields only the modifier bits, without key
 * or platform.
 */
#include "Gui/Drawing/PortableHotKeyCode.h"

#include "Utils/AnsiString.h"

namespace {

const int kFirstModifierBit = 8;
const int kLastModifierBit = 11;

bool HasBit(int32_t code, uint32_t bit)
{
    return (static_cast<uint32_t>(code) & bit) != 0;
}

} // namespace

PortableHotKeyCode::PortableHotKeyCode(int code, int platform) :
    m_Code(code),
    m_Platform(platform == 0 ? HOTKEY_PLATFORM_MAC : platform)
{
    m_Modifiers.m_Shift = HasBit(m_Code, HOTKEY_SHIFT);
    m_Modifiers.m_Control = HasBit(m_Code, HOTKEY_CONTROL);
    m_Modifiers.m_Alt = HasBit(m_Code, HOTKEY_ALT);
    // Bit 11 has two meanings, so the platform decides: 0x800 sets command on a Mac code, while on
    // a Windows code it leaves command false and makes IsExtendedKey true.
    m_Modifiers.m_Command = m_Platform == HOTKEY_PLATFORM_MAC && HasBit(m_Code, HOTKEY_COMMAND);
}

namespace {

int32_t CodeOfCharacter(char character, int bit)
{
    if (character >= 'a' && character <= 'z')
        character = AnsiString::ToUpperChar(character);
    // Unsigned sums: a negative character plus a bit must not overflow a signed int.
    uint32_t code = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(character)));
    // For 'a' and bit 8 the code is 65 + 256 = 321 (0x141), which is 'A' with shift.
    if (bit >= kFirstModifierBit && bit <= kLastModifierBit)
        code += 1u << bit;
    return static_cast<int32_t>(code);
}

} // namespace

PortableHotKeyCode::PortableHotKeyCode(char character, int bit) :
    PortableHotKeyCode(CodeOfCharacter(character, bit), HOTKEY_PLATFORM_MAC)
{
}

bool PortableHotKeyCode::IsExtendedKey() const
{
    return m_Platform == HOTKEY_PLATFORM_WINDOWS && HasBit(m_Code, HOTKEY_EXTENDED);
}

uint32_t ModifiersToPortableBits(const HotKeyModifiers& modifiers, bool extended)
{
    uint32_t bits = 0;
    if (modifiers.m_Shift)
        bits |= HOTKEY_SHIFT;
    if (modifiers.m_Control)
        bits |= HOTKEY_CONTROL;
    if (modifiers.m_Alt)
        bits |= HOTKEY_ALT;
    // The two inputs share one bit, so the result alone cannot tell them apart; a reader needs the
    // platform. Shift with alt gives 0x500, and adding either of these makes it 0xD00.
    if (modifiers.m_Command || extended)
        bits |= HOTKEY_COMMAND;
    return bits;
}
