// Hot keys for tests, made as key events here make them: a Mac value from its key
// code, character and modifier bits (HotKeyCodeMacValue).
#pragma once

#include "Gui/Drawing/HotKeyCode.h"

#include <cstdint>

namespace TestSupport {

// The Mac value's command modifier bit (Ctrl here).
constexpr uint32_t kMacCommandBit = 0x800;

inline HotKeyCode MacKey(int keyCode, int character, uint32_t modifierBits = 0)
{
    const uint32_t code = (static_cast<uint32_t>(keyCode) << 16) + static_cast<uint32_t>(character) + modifierBits;
    return HotKeyCode(PortableHotKeyCode(static_cast<int>(code), HOTKEY_PLATFORM_MAC));
}

} // namespace TestSupport
