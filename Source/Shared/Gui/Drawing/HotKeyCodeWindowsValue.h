// HotKeyCodeWindowsValue: a key in Windows numbers, its 8-bit virtual-key code and the
// extended-key flag of its keystroke. Made here only from portable codes of platform 1;
// it has no text.
#pragma once

#include "Gui/Drawing/IHotKeyCodeSystemValue.h"

#include <cstdint>

class HotKeyCodeWindowsValue : public IHotKeyCodeSystemValue
{
public:
    // A valid value; the key cut to 8 bits, extended from bit 24 of the message parameter.
    HotKeyCodeWindowsValue(int virtualKey, unsigned messageParameter, const HotKeyModifiers& modifiers,
                           bool isModifierKey);
    // Valid; the key from bits 0-7, extended from bit 11.
    explicit HotKeyCodeWindowsValue(const PortableHotKeyCode& code);

    int GetVirtualKey() const override { return m_VirtualKey; }
    const HotKeyModifiers& GetModifiersConst() const override { return m_Modifiers; }
    HotKeyModifiers& GetModifiers() override { return m_Modifiers; }
    PortableHotKeyCode* GetPortableCode() const override;
    IHotKeyCodeSystemValue* Clone() const override { return new HotKeyCodeWindowsValue(*this); }
    // Clears the extended flag too.
    void ClearModifiers() override;
    // Same key, modifiers and extended flag.
    bool Equals(const IHotKeyCodeSystemValue* other) const override;
    int GetPlatform() const override { return HOTKEY_PLATFORM_WINDOWS; }
    // Always empty.
    Kel::String GetText(bool native) const override;
    int GetCharacter() const override { return m_VirtualKey; }
    int GetTypedCharacter() const override { return m_VirtualKey; }
    bool IsNavigationKey() const override;
    bool IsTextEditingKey() const override { return IsTextEditingVirtualKey(m_VirtualKey, false); }
    bool IsValid() const override { return m_Valid; }
    bool IsModifierKey() const override { return m_IsModifierKey; }

    bool IsExtended() const { return m_Extended; }

private:
    bool m_Valid;
    uint8_t m_VirtualKey;
    HotKeyModifiers m_Modifiers;
    bool m_Extended;
    bool m_IsModifierKey;
};
