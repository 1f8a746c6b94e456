// The fixed table of the 40 special keys of a Mac keyboard (function keys, Help and the
// editing block, arrows, Delete, Tab, Return, Space, Escape and the keypad's operators)
// with their Mac virtual key code, the character a Mac keyboard layout gives for them,
// their Windows virtual key and their Qt key; and the two key sets of the Mac equality.
// The keypad's "=", "/" and "*" map by their place on the keypad, not their symbol: a PC
// keypad's "/", "*" and "-" sit where a Mac keypad has "=", "/" and "*".
#pragma once

#include <cstdint>

struct MacKeyRow
{
    uint16_t m_KeyCode;
    uint16_t m_Character;
    uint8_t m_WindowsKey;
    // Text lookups match the row on the key code alone.
    bool m_AnyCharacter;
    int m_QtKey;
};

namespace MacKeyTable {

// Each gives the first row that fits, or null.
// The row of a character, for its Windows virtual key. A row whose character fits any
// key matches only its own key code (else the letter X would read as F17).
const MacKeyRow* FindByCharacter(int keyCode, int character);
// Key code and character, or key code alone on a row that fits any character.
const MacKeyRow* FindForText(int keyCode, int character);
// Key code and character both.
const MacKeyRow* FindExact(int keyCode, int character);
// The key code alone.
const MacKeyRow* FindByKeyCode(int keyCode);
// The row of a Qt key: with keypad, only the keypad's rows; without, every row but the
// keypad's operator symbols (so the main keyboard's "/" is not the keypad's).
const MacKeyRow* FindByQtKey(int qtKey, bool keypad);

// F1 to F19.
bool IsFunctionKey(int keyCode);
bool IsKeypadKey(int keyCode);

} // namespace MacKeyTable
