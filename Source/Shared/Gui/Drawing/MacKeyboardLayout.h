// The keyboard layout that key events are read through here: one fixed US layout with
// the key codes of a Mac keyboard, so that hot keys made on this machine carry the same
// Mac values as stored shortcuts. Native key codes are not used (synthetic and
// offscreen events carry 0); the Qt key alone picks the physical key:
//   - letters, digits and the US punctuation keys (a shifted symbol such as "!" is the
//     key that carries it) with the Mac keyboard's ANSI key codes;
//   - the 40 special keys through the Qt column of MacKeyTable (Backtab is Tab);
//   - with the keypad flag, the keypad's digits and decimal point and, by their place,
//     its operators and Enter as MacKeyTable maps them; a keypad key that is none of
//     these (the editing keys of a keypad without Num Lock) is read as the main key;
//   - the modifier keys (Ctrl as Command, Meta as Control, Alt as Option, AltGr as the
//     right Option key), which give no character.
// Any other Qt key (Caps Lock, Num Lock, keys of other layouts) has no key code.
#pragma once

namespace MacKeyboardLayout {

// The modifier flags of Mac key events (Carbon's), as TranslateKey reads them.
const int kCarbonCommandFlag = 0x0100;
const int kCarbonShiftFlag = 0x0200;
const int kCarbonOptionFlag = 0x0800;
const int kCarbonControlFlag = 0x1000;

// The Mac key code of a Qt key, or -1.
int KeyCodeFromQtKey(int qtKey, bool keypad);

// The characters of a Mac key code: base without modifiers, modified with the Carbon
// modifier flags given (only shift changes a character here); both upper-cased ASCII. False, with modified 0 and base untouched, when the key gives no character.
bool TranslateKey(int keyCode, int carbonModifiers, int& baseCharacter, int& modifiedCharacter);

} // namespace MacKeyboardLayout
