/*
 * Answers every question about special keys with a linear scan over constant data. The Find
 * functions differ only in the condition they hand to FindRow, which returns the first row that
 * meets it, so the order of the rows is part of the behaviour. The two key sets are kept apart
 * from the rows because keypad membership covers more keys than the rows do. IsKeypadKey also
 * feeds back into FindByQtKey, where it separates keypad operators from main-keyboard symbols.
 * Nothing here changes at run time.
 */
#include "Gui/Drawing/MacKeyTable.h"

#include <Qt>
#include <algorithm>
#include <iterator>

namespace {

// The character a Mac layout gives for every function key up to F16.
const uint16_t kFunctionKeyCharacter = 16;

// Order matters where two rows share a value. Key codes 67 and 78 both carry Key_Minus, and a
// keypad lookup of that key must give 67, the place of a PC keypad's minus; moving 78 above 67
// would change the answer.
const MacKeyRow kRows[] = {
    {122, kFunctionKeyCharacter, 112, false, Qt::Key_F1},
    {120, kFunctionKeyCharacter, 113, false, Qt::Key_F2},
    {99, kFunctionKeyCharacter, 114, false, Qt::Key_F3},
    {118, kFunctionKeyCharacter, 115, false, Qt::Key_F4},
    {96, kFunctionKeyCharacter, 116, false, Qt::Key_F5},
    {97, kFunctionKeyCharacter, 117, false, Qt::Key_F6},
    {98, kFunctionKeyCharacter, 118, false, Qt::Key_F7},
    {100, kFunctionKeyCharacter, 119, false, Qt::Key_F8},
    {101, kFunctionKeyCharacter, 120, false, Qt::Key_F9},
    {109, kFunctionKeyCharacter, 121, false, Qt::Key_F10},
    {103, kFunctionKeyCharacter, 122, false, Qt::Key_F11},
    {111, kFunctionKeyCharacter, 123, false, Qt::Key_F12},
    {105, kFunctionKeyCharacter, 124, false, Qt::Key_F13},
    {107, kFunctionKeyCharacter, 125, false, Qt::Key_F14},
    {113, kFunctionKeyCharacter, 126, false, Qt::Key_F15},
    {106, kFunctionKeyCharacter, 127, true, Qt::Key_F16},
    {64, 88, 128, true, Qt::Key_F17},
    {79, 88, 129, true, Qt::Key_F18},
    {80, 88, 130, true, Qt::Key_F19},
    {114, 5, 47, false, Qt::Key_Help},
    {115, 1, 36, false, Qt::Key_Home},
    {116, 11, 33, false, Qt::Key_PageUp},
    {117, 127, 46, false, Qt::Key_Delete},
    {119, 4, 35, false, Qt::Key_End},
    {121, 12, 34, false, Qt::Key_PageDown},
    {126, 30, 38, false, Qt::Key_Up},
    {123, 28, 37, false, Qt::Key_Left},
    {125, 31, 40, false, Qt::Key_Down},
    {124, 29, 39, false, Qt::Key_Right},
    {51, 8, 8, false, Qt::Key_Backspace},
    {48, 9, 9, false, Qt::Key_Tab},
    {36, 13, 13, false, Qt::Key_Return},
    {49, 32, 32, false, Qt::Key_Space},
    {53, 27, 27, false, Qt::Key_Escape},
    {76, 3, 14, false, Qt::Key_Enter},
    {81, '=', 111, false, Qt::Key_Slash},
    {75, '/', 106, false, Qt::Key_Asterisk},
    {67, '*', 109, false, Qt::Key_Minus},
    {78, '-', 109, false, Qt::Key_Minus},
    {69, '+', 107, false, Qt::Key_Plus},
};
static_assert(std::size(kRows) == 40, "one row per special key");

const int kFunctionKeys[] = {64, 79, 80, 96, 97, 98, 99, 100, 101, 103, 105, 106, 107, 109, 111, 113, 118, 120, 122};
// Wider than kRows: the digits, the decimal point and 71 have no row there, so a key can be a
// keypad key while FindByKeyCode gives null for it.
const int kKeypadKeys[] = {65, 67, 69, 71, 75, 76, 78, 81, 82, 83, 84, 85, 86, 87, 88, 89, 91, 92};

// The pointer returned points into the constant table, so it stays valid for the whole run and
// must not be freed.
template <typename Fits>
const MacKeyRow* FindRow(Fits fits)
{
    const auto row = std::find_if(std::begin(kRows), std::end(kRows), fits);
    return row == std::end(kRows) ? nullptr : row;
}

template <size_t count>
bool Contains(const int (&keys)[count], int keyCode)
{
    return std::find(std::begin(keys), std::end(keys), keyCode) != std::end(keys);
}

// The keypad's operators: their Qt keys are the main keyboard's symbols.
bool IsKeypadSymbol(const MacKeyRow& row)
{
    // Qt numbers its printable keys below Key_Escape (0x01000000) and keys such as Enter above it.
    // So keypad "/" (81) counts as a symbol but keypad Enter (76) does not, and Enter is found
    // even without the keypad flag.
    return MacKeyTable::IsKeypadKey(row.m_KeyCode) && row.m_QtKey < Qt::Key_Escape;
}

} // namespace

const MacKeyRow* MacKeyTable::FindByCharacter(int keyCode, int character)
{
    return FindRow([=](const MacKeyRow& row) {
        // Character 88 with key code 79 gives the F18 row; with key code 7 it fits no row and the
        // result is null.
        return row.m_Character == character && (!row.m_AnyCharacter || row.m_KeyCode == keyCode);
    });
}

const MacKeyRow* MacKeyTable::FindForText(int keyCode, int character)
{
    return FindRow([=](const MacKeyRow& row) {
        // Key code 64 with character 0 still gives F17, whose row accepts any character, while key
        // code 122 with character 0 gives null.
        return row.m_KeyCode == keyCode && (row.m_Character == character || row.m_AnyCharacter);
    });
}

const MacKeyRow* MacKeyTable::FindExact(int keyCode, int character)
{
    return FindRow([=](const MacKeyRow& row) { return row.m_KeyCode == keyCode && row.m_Character == character; });
}

const MacKeyRow* MacKeyTable::FindByKeyCode(int keyCode)
{
    return FindRow([=](const MacKeyRow& row) { return row.m_KeyCode == keyCode; });
}

const MacKeyRow* MacKeyTable::FindByQtKey(int qtKey, bool keypad)
{
    return FindRow([=](const MacKeyRow& row) {
        // Key_Slash gives key code 81 with keypad set and null without it, which leaves the caller
        // free to look for the main keyboard's slash elsewhere.
        return row.m_QtKey == qtKey && (keypad ? IsKeypadKey(row.m_KeyCode) : !IsKeypadSymbol(row));
    });
}

bool MacKeyTable::IsFunctionKey(int keyCode)
{
    return Contains(kFunctionKeys, keyCode);
}

bool MacKeyTable::IsKeypadKey(int keyCode)
{
    return Contains(kKeypadKeys, keyCode);
}
