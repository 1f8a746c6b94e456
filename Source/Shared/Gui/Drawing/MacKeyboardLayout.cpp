/*
 * Converts in two directions: a Qt key to a Mac key code, and a Mac key code to the characters it
 * types. Both directions search the character keys listed here and the special rows of
 * MacKeyTable; modifier keys and Backtab come from a third list that only the first direction
 * reads. A code from KeyCodeFromQtKey can be passed to TranslateKey, but one of a modifier key
 * makes it return false. All data is constant, so calls do not depend on each other.
 */
#include "Gui/Drawing/MacKeyboardLayout.h"

#include "Gui/Drawing/MacKeyTable.h"
#include "Utils/AnsiString.h"

#include <Qt>
#include <algorithm>
#include <iterator>

using namespace MacKeyboardLayout;

namespace {

// One key that types a character; a Qt key names either of its two symbols.
struct CharacterKey
{
    int m_KeyCode;
    // Compared directly with Qt key values, which equal the ASCII codes for these symbols. Letters
    // must therefore be upper case, as Qt::Key_A is 'A'.
    char m_Base;
    // Equal to m_Base where shift gives no other symbol here, as on letters and keypad keys.
    char m_Shifted;
    bool m_Keypad;
};

// The ANSI key codes of a Mac keyboard, with a US layout's symbols.
const CharacterKey kCharacterKeys[] = {
    {0, 'A', 'A', false},   {1, 'S', 'S', false},  {2, 'D', 'D', false},   {3, 'F', 'F', false},  {4, 'H', 'H', false},
    {5, 'G', 'G', false},   {6, 'Z', 'Z', false},  {7, 'X', 'X', false},   {8, 'C', 'C', false},  {9, 'V', 'V', false},
    {11, 'B', 'B', false},  {12, 'Q', 'Q', false}, {13, 'W', 'W', false},  {14, 'E', 'E', false}, {15, 'R', 'R', false},
    {16, 'Y', 'Y', false},  {17, 'T', 'T', false}, {18, '1', '!', false},  {19, '2', '@', false}, {20, '3', '#', false},
    {21, '4', '$', false},  {22, '6', '^', false}, {23, '5', '%', false},  {24, '=', '+', false}, {25, '9', '(', false},
    {26, '7', '&', false},  {27, '-', '_', false}, {28, '8', '*', false},  {29, '0', ')', false}, {30, ']', '}', false},
    {31, 'O', 'O', false},  {32, 'U', 'U', false}, {33, '[', '{', false},  {34, 'I', 'I', false}, {35, 'P', 'P', false},
    {37, 'L', 'L', false},  {38, 'J', 'J', false}, {39, '\'', '"', false}, {40, 'K', 'K', false}, {41, ';', ':', false},
    {42, '\\', '|', false}, {43, ',', '<', false}, {44, '/', '?', false},  {45, 'N', 'N', false}, {46, 'M', 'M', false},
    {47, '.', '>', false},  {50, '`', '~', false}, {65, '.', '.', true},   {82, '0', '0', true},  {83, '1', '1', true},
    {84, '2', '2', true},   {85, '3', '3', true},  {86, '4', '4', true},   {87, '5', '5', true},  {88, '6', '6', true},
    {89, '7', '7', true},   {91, '8', '8', true},  {92, '9', '9', true},
};

struct OtherKey
{
    int m_QtKey;
    int m_KeyCode;
};

// Keys without a character, and Backtab (what Shift+Tab sends on X11).
const OtherKey kOtherKeys[] = {
    {Qt::Key_Shift, 56}, {Qt::Key_Control, 55}, {Qt::Key_Meta, 59},
    {Qt::Key_Alt, 58},   {Qt::Key_AltGr, 61},   {Qt::Key_Backtab, 48},
};

const CharacterKey* FindCharacterKey(int qtKey, bool keypad)
{
    const auto key = std::find_if(std::begin(kCharacterKeys), std::end(kCharacterKeys), [=](const CharacterKey& k) {
        // The keypad flag must match exactly because digits occur twice: '1' is key code 18 on the
        // main keyboard and 83 on the keypad.
        return k.m_Keypad == keypad && (qtKey == k.m_Base || qtKey == k.m_Shifted);
    });
    return key == std::end(kCharacterKeys) ? nullptr : key;
}

// The low 8 bits, upper-cased as the system encoding does (ASCII letters only).
int UpperByte(int c)
{
    // The unsigned cast keeps the result within 0 to 255 even where char is signed.
    return static_cast<unsigned char>(AnsiString::ToUpperChar(static_cast<char>(c)));
}

} // namespace

int MacKeyboardLayout::KeyCodeFromQtKey(int qtKey, bool keypad)
{
    // Keypad places are tried first, then the search falls through to the main keys. Key_Minus
    // gives 67 with the flag and 27 without it; Key_Home has no keypad entry, so it gives 115
    // either way.
    if (keypad)
    {
        if (const MacKeyRow* row = MacKeyTable::FindByQtKey(qtKey, true))
            return row->m_KeyCode;
        if (const CharacterKey* key = FindCharacterKey(qtKey, true))
            return key->m_KeyCode;
    }
    if (const MacKeyRow* row = MacKeyTable::FindByQtKey(qtKey, false))
        return row->m_KeyCode;
    if (const CharacterKey* key = FindCharacterKey(qtKey, false))
        return key->m_KeyCode;
    for (const OtherKey& key : kOtherKeys)
        if (key.m_QtKey == qtKey)
            return key.m_KeyCode;
    // Zero cannot stand for failure, since it is the key code of the letter A.
    return -1;
}

bool MacKeyboardLayout::TranslateKey(int keyCode, int carbonModifiers, int& baseCharacter, int& modifiedCharacter)
{
    modifiedCharacter = 0;
    int base = 0;
    int shifted = 0;
    const auto key = std::find_if(std::begin(kCharacterKeys), std::end(kCharacterKeys),
                                  [=](const CharacterKey& k) { return k.m_KeyCode == keyCode; });
    // The two tables have no key code in common, so the order in which they are searched does not
    // affect the result.
    if (key != std::end(kCharacterKeys))
    {
        base = key->m_Base;
        shifted = key->m_Shifted;
    }
    else if (const MacKeyRow* row = MacKeyTable::FindByKeyCode(keyCode))
        base = shifted = row->m_Character;
    else
        return false;
    // Key code 18 with the shift flag gives modified '!' and base '1'; with only the command flag
    // both are '1'.
    modifiedCharacter = UpperByte((carbonModifiers & kCarbonShiftFlag) != 0 ? shifted : base);
    baseCharacter = UpperByte(base);
    return true;
}
