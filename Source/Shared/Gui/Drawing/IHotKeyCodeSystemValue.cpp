/*
 * Picks the value class for a portable code's platform and holds the text-editing key test that
 * both classes share. That test works on Windows virtual keys, so a Mac value must map its key
 * first.
 */
#include "Gui/Drawing/IHotKeyCodeSystemValue.h"

#include "Gui/Drawing/HotKeyCodeMacValue.h"
#include "Gui/Drawing/HotKeyCodeWindowsValue.h"

namespace {

// Both ends are included; m_MacOnly ranges are skipped for Windows keys.
struct KeyRange
{
    int m_First;
    int m_Last;
    bool m_MacOnly;
};

const KeyRange kTextEditingKeys[] = {
    {33, 40, false},   // page up and down, end, home, arrows
    {46, 46, false},   // delete
    {48, 57, false},   // digits
    {61, 61, true},    // "="
    {96, 111, false},  // keypad
    {186, 192, true},  // punctuation
    {222, 222, false}, // quote
    {13, 13, false},   // return
    {32, 32, false},   // space
};

} // namespace

IHotKeyCodeSystemValue* IHotKeyCodeSystemValue::Create(const PortableHotKeyCode& code)
{
    switch (code.GetPlatform())
    {
        case HOTKEY_PLATFORM_WINDOWS: return new HotKeyCodeWindowsValue(code);
        case HOTKEY_PLATFORM_MAC: return new HotKeyCodeMacValue(code);
        default: return nullptr;
    }
}

bool IHotKeyCodeSystemValue::IsTextEditingVirtualKey(int virtualKey, bool macKeys)
{
    // Key 187 lies in 186-192, so it passes with macKeys true and fails with it false.
    for (const KeyRange& range : kTextEditingKeys)
        if ((macKeys || !range.m_MacOnly) && virtualKey >= range.m_First && virtualKey <= range.m_Last)
            return true;
    return false;
}
