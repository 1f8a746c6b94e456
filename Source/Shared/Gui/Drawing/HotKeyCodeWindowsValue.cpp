/*
 * Keeps a Windows key as its virtual key, modifiers and extended flag, and packs them into a
 * portable code or unpacks them from one. The extended flag is part of the key's identity: it
 * takes part in equality and decides whether most navigation keys count as such.
 */
#include "Gui/Drawing/HotKeyCodeWindowsValue.h"

#include <algorithm>
#include <iterator>

namespace {

const unsigned kExtendedKeyBit = 1u << 24;
const int kBackspaceKey = 8;
// Delete, left, right, home and end: navigation only on the extended (editing-block) keys.
const int kExtendedNavigationKeys[] = {46, 37, 39, 36, 35};

} // namespace

HotKeyCodeWindowsValue::HotKeyCodeWindowsValue(int virtualKey, unsigned messageParameter,
                                               const HotKeyModifiers& modifiers, bool isModifierKey) :
    m_Valid(true),
    m_VirtualKey(static_cast<uint8_t>(virtualKey)),
    m_Modifiers(modifiers),
    m_Extended((messageParameter & kExtendedKeyBit) != 0),
    m_IsModifierKey(isModifierKey)
{
}

HotKeyCodeWindowsValue::HotKeyCodeWindowsValue(const PortableHotKeyCode& code) :
    m_Valid(true),
    m_VirtualKey(static_cast<uint8_t>(static_cast<uint32_t>(code.GetCode()) & 0xFF)),
    m_Modifiers(code.GetModifiers()),
    m_Extended(code.IsExtendedKey()),
    m_IsModifierKey(false)
{
}

PortableHotKeyCode* HotKeyCodeWindowsValue::GetPortableCode() const
{
    // An extended Delete without modifiers gives 0x800 + 0x2E = 0x82E.
    const uint32_t code = ModifiersToPortableBits(m_Modifiers, m_Extended) + m_VirtualKey;
    return new PortableHotKeyCode(static_cast<int>(code), HOTKEY_PLATFORM_WINDOWS);
}

void HotKeyCodeWindowsValue::ClearModifiers()
{
    m_Modifiers = HotKeyModifiers();
    // After this an extended arrow no longer equals its former self, even if it had no modifiers,
    // and is no longer a navigation key.
    m_Extended = false;
}

bool HotKeyCodeWindowsValue::Equals(const IHotKeyCodeSystemValue* other) const
{
    // The cast gives null both for a null argument and for a Mac value.
    const auto* windows = dynamic_cast<const HotKeyCodeWindowsValue*>(other);
    return windows != nullptr && m_VirtualKey == windows->m_VirtualKey && m_Modifiers == windows->m_Modifiers &&
           m_Extended == windows->m_Extended;
}

Kel::String HotKeyCodeWindowsValue::GetText(bool) const
{
    return Kel::String();
}

bool HotKeyCodeWindowsValue::IsNavigationKey() const
{
    if (m_VirtualKey == kBackspaceKey)
        return true;
    // Key 37 passes only with the extended flag; 38 and 40 are not listed and fail either way.
    return m_Extended && std::find(std::begin(kExtendedNavigationKeys), std::end(kExtendedNavigationKeys),
                                   m_VirtualKey) != std::end(kExtendedNavigationKeys);
}
