// HotKeyCodeMacValue: a key in Mac numbers: its virtual key code and the upper-cased
// 8-bit character it gives without modifiers. Key events make these values on every
// platform (the characters come from MacKeyboardLayout), so shortcuts stored as Mac
// portable codes keep their meaning. A default value is not valid.
#pragma once

#include "Gui/Drawing/IHotKeyCodeSystemValue.h"

#include <cstdint>

class HotKeyCodeMacValue : public IHotKeyCodeSystemValue
{
public:
    // Stands for "no key code" (a portable code without key-code bits).
    static constexpr uint16_t kNoKeyCode = 0xFFFF;

    HotKeyCodeMacValue() = default;
    // The value of a key event: the key code (cut to 16 bits) with the character the
    // layout gives for it (0 when none); valid whatever the layout gave. The native
    // modifiers are Carbon flags (see ToCarbonModifiers).
    HotKeyCodeMacValue(int keyCode, int nativeModifiers, const HotKeyModifiers& modifiers, bool isModifierKey);
    // Valid when the code is not 0; key code from bits 16-23 (kNoKeyCode when they are 0
    // in a non-zero code), character from bits 0-7.
    explicit HotKeyCodeMacValue(const PortableHotKeyCode& code);

    // The layout's characters for a key code: see MacKeyboardLayout::TranslateKey.
    static bool TranslateKey(int keyCode, int carbonModifiers, uint16_t& baseCharacter, int& modifiedCharacter);
    // The Carbon flags of a record: shift 0x0200, control 0x1000, option 0x0800, command 0x0100.
    static int ToCarbonModifiers(const HotKeyModifiers& modifiers);

    int GetVirtualKey() const override;
    const HotKeyModifiers& GetModifiersConst() const override { return m_Modifiers; }
    HotKeyModifiers& GetModifiers() override { return m_Modifiers; }
    PortableHotKeyCode* GetPortableCode() const override;
    IHotKeyCodeSystemValue* Clone() const override { return new HotKeyCodeMacValue(*this); }
    void ClearModifiers() override { m_Modifiers = HotKeyModifiers(); }
    // Not symmetric: other decides whether keypad and function keys compare by key code
    // or by character (a keypad key with modifiers, as other, equals a main-keyboard key
    // of the same character and modifiers; not the reverse).
    bool Equals(const IHotKeyCodeSystemValue* other) const override;
    int GetPlatform() const override { return HOTKEY_PLATFORM_MAC; }
    Kel::String GetText(bool native) const override;
    int GetCharacter() const override { return GetVirtualKey(); }
    int GetTypedCharacter() const override;
    bool IsNavigationKey() const override;
    bool IsTextEditingKey() const override;
    bool IsValid() const override { return m_Valid; }
    bool IsModifierKey() const override { return m_IsModifierKey; }

    int GetKeyCode() const { return m_KeyCode; }
    int GetMacCharacter() const { return m_Character; }

private:
    bool m_Valid = false;
    HotKeyModifiers m_Modifiers;
    uint16_t m_KeyCode = 0;
    uint16_t m_Character = 0;
    bool m_IsModifierKey = false;
};
