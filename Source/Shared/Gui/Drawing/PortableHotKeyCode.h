// PortableHotKeyCode: a hot key as it is stored in settings and exchanged, a 32-bit code
// tagged with the platform whose key numbers it holds.
//   bits 0-7    the key: a Mac code's character, a Windows code's virtual key
//   bit 8-10    shift, control, alt
//   bit 11      command on Mac codes, the extended-key flag on Windows codes
//   bits 16-31  a Mac code's virtual key code (0 when the key has none)
// The code comes from outside (stored settings): every value is accepted; its modifier
// record is derived once, when the record is made.
#pragma once

#include "Gui/Drawing/HotKeyModifiers.h"

#include <cstdint>

enum : uint32_t
{
    HOTKEY_SHIFT = 0x100,
    HOTKEY_CONTROL = 0x200,
    HOTKEY_ALT = 0x400,
    HOTKEY_COMMAND = 0x800,
    HOTKEY_EXTENDED = 0x800,
};

enum
{
    HOTKEY_PLATFORM_WINDOWS = 1,
    HOTKEY_PLATFORM_MAC = 2,
};

class PortableHotKeyCode
{
public:
    // Platform 0 is read as the Mac; other platforms are kept as they are.
    PortableHotKeyCode(int code, int platform);
    // A Mac code: the character (an ASCII lower-case letter made upper-case, then read as
    // a signed 8-bit value) plus the modifier bit numbered bit. A bit outside 8 to 11
    // adds nothing.
    PortableHotKeyCode(char character, int bit);

    int GetCode() const { return m_Code; }
    int GetPlatform() const { return m_Platform; }
    const HotKeyModifiers& GetModifiers() const { return m_Modifiers; }
    // Bit 11 of a Windows code; false for every other platform.
    bool IsExtendedKey() const;

private:
    int32_t m_Code;
    int32_t m_Platform;
    HotKeyModifiers m_Modifiers;
};

// The modifier bits of a portable code; extended sets bit 11 as command does.
uint32_t ModifiersToPortableBits(const HotKeyModifiers& modifiers, bool extended);
