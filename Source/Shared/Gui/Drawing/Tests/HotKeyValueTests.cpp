/*
 * Checks the values behind hot keys: how a 32-bit portable code is read and written for Mac and
 * Windows, and what text, virtual key, character, equality and shortcut context follow from it.
 * Helpers pack a key into such a code and build a hot key through PortableHotKeyCode, so the tests
 * take the same path as stored settings. The same bits mean different things on the two platforms,
 * which is why the platform travels with the code. Most tests are tables of cases, with a trace
 * naming the row that failed.
 */
#include "Gui/Drawing/HotKeyCode.h"
#include "Gui/Drawing/HotKeyCodeMacValue.h"
#include "Gui/Drawing/HotKeyCodeWindowsValue.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <QKeySequence>
#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

const HotKeyModifiers kNone;
// The first flag is Shift and the fourth is Command. In a portable code they become 0x100 and
// 0x800.
const HotKeyModifiers kCommand(false, false, false, true, false);
const HotKeyModifiers kShift(true, false, false, false, false);
const HotKeyModifiers kCommandShift(true, false, false, true, false);

std::string Utf8(const Kel::String& text)
{
    return ToQString(text).toStdString();
}

// A Mac hot key as a stored shortcut gives it: key code, character and modifier bits.
HotKeyCode MacKey(int keyCode, int character, const HotKeyModifiers& modifiers = kNone)
{
    // The key code starts at bit 16, the modifiers lie in bits 8 to 11 and the character fills the
    // low byte. MacKey(122, 16, kCommand) gives 0x7A0000 + 0x10 + 0x800 = 0x7A0810. The sum works
    // as long as the character stays below 256; a larger one would run into the modifier bits.
    const uint32_t code = (static_cast<uint32_t>(keyCode) << 16) + static_cast<uint32_t>(character) +
                          ModifiersToPortableBits(modifiers, false);
    return HotKeyCode(PortableHotKeyCode(static_cast<int>(code), HOTKEY_PLATFORM_MAC));
}

HotKeyCode WindowsKey(int virtualKey, uint32_t bits = 0)
{
    // A Windows code has its virtual key in the low byte and its flags above it, with no key code.
    return HotKeyCode(PortableHotKeyCode(static_cast<int>(bits + virtualKey), HOTKEY_PLATFORM_WINDOWS));
}

const HotKeyCodeMacValue& MacValue(const HotKeyCode& hotKey)
{
    return dynamic_cast<const HotKeyCodeMacValue&>(hotKey.GetValue());
}

} // namespace

TEST(HotKeyValue, FunctionKeyOneGivesItsRowsWindowsKeyTextAndCode)
{
    const HotKeyCode f1 = MacKey(122, 16, kCommand);
    EXPECT_TRUE(f1.IsValid());
    // 112 comes from the key's table row, not from the character 16 stored in the code.
    // GetCharacter gives the same 112.
    EXPECT_EQ(f1.GetVirtualKey(), 112);
    EXPECT_EQ(f1.GetCharacter(), 112);
    EXPECT_EQ(Utf8(f1.GetText(false)), "Ctrl+F1");
    // Native text differs between systems, so the expectation is taken from Qt and not written
    // out.
    EXPECT_EQ(Utf8(f1.GetText(true)),
              QKeySequence(Qt::CTRL | Qt::Key_F1).toString(QKeySequence::NativeText).toStdString());
    EXPECT_EQ(static_cast<uint32_t>(f1.GetPortableCodeValue()), 16u + 0x800u + (122u << 16));
    EXPECT_EQ(f1.ToQKeySequence(), QKeySequence(Qt::CTRL | Qt::Key_F1));

    // Every function key up to F16 has the character 16, so each reads as F1's key;
    // F17 keeps its own row, and the letter X (the same character) is its own key.
    EXPECT_EQ(MacKey(106, 16).GetVirtualKey(), 112) << "F16";
    EXPECT_EQ(Utf8(MacKey(106, 16).GetText(false)), "F16");
    EXPECT_EQ(MacKey(64, 88).GetVirtualKey(), 128) << "F17";
    // 'X' is 88, the character that F17 also carries. Only the key code, 7 against 64, tells the
    // two apart.
    EXPECT_EQ(MacKey(7, 'X').GetVirtualKey(), 'X');
    EXPECT_EQ(Utf8(MacKey(7, 'X').GetText(false)), "X");
}

TEST(HotKeyValue, PortableCodeCarriesModifiersAndReadsBackPerPlatform)
{
    // Packs to 0x28094B: key code 0x28, Shift and Command as 0x900, and 'K' as 0x4B.
    const int code = MacKey(0x28, 'K', kCommandShift).GetPortableCodeValue();
    EXPECT_EQ(static_cast<uint32_t>(code) & 0xF00u, 0x900u);

    const HotKeyCode mac{PortableHotKeyCode(code, HOTKEY_PLATFORM_MAC)};
    EXPECT_TRUE(mac.HasCommand());
    EXPECT_TRUE(mac.HasShift());
    EXPECT_FALSE(mac.HasControl() || mac.HasAlt());
    EXPECT_EQ(MacValue(mac).GetKeyCode(), 0x28);
    EXPECT_EQ(mac.GetPortableCodeValue(), code) << "a Mac code survives the round trip";

    // Reads the very same number as a Windows code. Bit 0x800, Command on the Mac, now marks an
    // extended key, while 0x100 is Shift on both.
    const PortableHotKeyCode asWindows(code, HOTKEY_PLATFORM_WINDOWS);
    EXPECT_TRUE(asWindows.IsExtendedKey());
    EXPECT_FALSE(asWindows.GetModifiers().m_Command);
    const HotKeyCode windows(asWindows);
    const auto& value = dynamic_cast<const HotKeyCodeWindowsValue&>(windows.GetValue());
    EXPECT_TRUE(value.IsExtended());
    EXPECT_TRUE(windows.HasShift());
    EXPECT_FALSE(windows.HasCommand());
    EXPECT_EQ(windows.GetVirtualKey(), 'K');
    // The result is 0x94B: the extended flag and Shift are written back, and 0x28 in the upper
    // bits is gone.
    EXPECT_EQ(windows.GetPortableCodeValue(), 0x900 + 'K') << "the key-code bits are Mac only";

    // Platform 0 is taken as the Mac, so a code stored without a platform still reads.
    EXPECT_EQ(PortableHotKeyCode(code, 0).GetPlatform(), HOTKEY_PLATFORM_MAC);
    EXPECT_FALSE(PortableHotKeyCode(code, HOTKEY_PLATFORM_MAC).IsExtendedKey());
}

TEST(HotKeyValue, ZeroCodeIsInvalidAndACodeWithoutKeyCodeBitsHasNone)
{
    // A code of 0 is special: it is invalid and keeps key code 0, where a nonzero code with empty
    // upper bits gets kNoKeyCode.
    const HotKeyCode zero{PortableHotKeyCode(0, HOTKEY_PLATFORM_MAC)};
    EXPECT_FALSE(zero.IsValid());
    EXPECT_EQ(MacValue(zero).GetKeyCode(), 0);
    EXPECT_EQ(Utf8(zero.GetText(false)), "");

    const HotKeyCode letter{PortableHotKeyCode('A' + 0x800, HOTKEY_PLATFORM_MAC)};
    EXPECT_TRUE(letter.IsValid());
    // Mac key code 0 packs into empty upper bits, so such a code cannot be told from one without a
    // key code. The text "Ctrl+A" then comes from the character.
    EXPECT_EQ(MacValue(letter).GetKeyCode(), HotKeyCodeMacValue::kNoKeyCode);
    EXPECT_EQ(Utf8(letter.GetText(false)), "Ctrl+A");
    // kNoKeyCode must not reach the upper bits; the code goes back out as 0x841, just as it came
    // in.
    EXPECT_EQ(letter.GetPortableCodeValue(), 'A' + 0x800) << "no key code is written back";
}

TEST(HotKeyValue, EveryStoredCodeReadsWithoutFault)
{
    // Settings are outside input: any 32 bits on any platform.
    const int codes[] = {INT_MIN, -1,   INT_MAX, static_cast<int>(0xFFFF00FFu), static_cast<int>(0x00FF0000u),
                         0x7F,    0xFF, 0x10000, static_cast<int>(0x80000FFFu)};
    const int platforms[] = {INT_MIN, -1, 0, 1, 2, 3, INT_MAX};
    for (int platform : platforms)
        for (int code : codes)
        {
            SCOPED_TRACE(testing::Message() << "platform " << platform << " code " << code);
            const HotKeyCode hotKey{PortableHotKeyCode(code, platform)};
            // 0 and the two named platforms are accepted; other numbers give an invalid hot key,
            // not an error.
            const bool known = platform == 0 || platform == 1 || platform == 2;
            EXPECT_EQ(hotKey.IsValid(), known);
            if (!known)
            {
                EXPECT_EQ(hotKey.GetPortableCodeValue(), 0) << "the empty hot key";
            }
            // The results of these calls are dropped on purpose. What counts is that they return
            // for odd key codes and characters, and for the empty hot key too.
            hotKey.GetText(false);
            hotKey.GetVirtualKey();
            hotKey.GetTypedCharacter();
            hotKey.IsNavigationKey();
            hotKey.IsTextEditingKey();
            hotKey.GetShortcutContext();
            hotKey.ToQKeySequence();
            EXPECT_TRUE(hotKey.Equals(HotKeyCode(hotKey))) << "a copy equals its original";
        }
}

// Builds codes from a character and the number of one modifier bit. A lower-case letter is made
// upper case first, so 'a' with bit 8 gives 0x41 + 0x100 = 0x141.
TEST(HotKeyValue, CharacterCodesAddOneModifierBit)
{
    struct Case
    {
        const char* name;
        // Where char is signed, 0xE9 arrives as -23. Adding 0x100 gives 233, which is 0xE9 again,
        // with bit 8 clear.
        char character;
        // A bit number, not a mask. 7, 31 and -1 lie outside the modifier range and leave the
        // character unchanged.
        int bit;
        int code;
        bool command;
    } cases[] = {
        {"lower case made upper, shift", 'a', 8, 'A' + 0x100, false},
        {"command", 'z', 11, 'Z' + 0x800, true},
        {"digit, control", '1', 9, '1' + 0x200, false},
        {"bit below the modifiers adds nothing", 'a', 7, 'A', false},
        {"bit 31 adds nothing", 'a', 31, 'A', false},
        {"negative bit adds nothing", 'a', -1, 'A', false},
        {"a character above 127 is a signed byte", static_cast<char>(0xE9), 8, 0xE9 - 0x100 + 0x100, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const PortableHotKeyCode code(c.character, c.bit);
        EXPECT_EQ(code.GetCode(), c.code);
        EXPECT_EQ(code.GetPlatform(), HOTKEY_PLATFORM_MAC);
        EXPECT_EQ(code.GetModifiers().m_Command, c.command);
    }
}

TEST(HotKeyValue, WindowsValuesHaveNoTextAndTheirKeyIsTheirCharacter)
{
    // Windows values carry no key names, so both texts and the key sequence stay empty even for a
    // valid key with Shift.
    const HotKeyCode del = WindowsKey(46, HOTKEY_EXTENDED | HOTKEY_SHIFT);
    EXPECT_EQ(Utf8(del.GetText(false)), "");
    EXPECT_EQ(Utf8(del.GetText(true)), "");
    EXPECT_TRUE(del.ToQKeySequence().isEmpty());
    EXPECT_EQ(del.GetCharacter(), 46);
    EXPECT_EQ(del.GetTypedCharacter(), 46);
    // The extended flag separates the two Delete keys, which share virtual key 46. Backspace, key
    // 8, does not need it.
    EXPECT_TRUE(del.IsNavigationKey()) << "an extended Delete";
    EXPECT_FALSE(WindowsKey(46).IsNavigationKey()) << "the keypad's Delete";
    EXPECT_TRUE(WindowsKey(8).IsNavigationKey()) << "Backspace, extended or not";

    // Copying without modifiers also drops the extended flag, so a cleared Delete no longer counts
    // as the extended one.
    const HotKeyCode cleared(del, HotKeyCode::WITHOUT_MODIFIERS);
    EXPECT_FALSE(cleared.HasShift());
    EXPECT_FALSE(dynamic_cast<const HotKeyCodeWindowsValue&>(cleared.GetValue()).IsExtended());
    EXPECT_TRUE(del.HasShift()) << "the original keeps its modifiers";
}

TEST(HotKeyValue, TextEditingKeysDifferBetweenPlatforms)
{
    struct Case
    {
        const char* name;
        // One number serves both platforms, which is how the rows show where they disagree: 186
        // and 192 edit text as Mac characters but not as Windows keys, and 193 does so on neither.
        int key; // the Mac character, the Windows virtual key
        bool mac;
        bool windows;
    } cases[] = {
        {"= (the Mac reads it as the keypad's)", 61, true, false},
        {"punctuation 186", 186, true, false},
        {"punctuation 192", 192, true, false},
        {"193 is no punctuation key", 193, false, false},
        {"digit", '5', true, true},
        {"return", 13, true, true},
        {"space", 32, true, true},
        {"letter", 'A', false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Key code 0 leaves the upper bits empty, so the Mac answer rests on the character alone.
        EXPECT_EQ(MacKey(0, c.key).IsTextEditingKey(), c.mac);
        EXPECT_EQ(WindowsKey(c.key).IsTextEditingKey(), c.windows);
    }
    // The character 127 is no Windows key for Delete; the answer depends on key 117 being mapped
    // to 46 first.
    EXPECT_TRUE(MacKey(117, 127).IsNavigationKey()) << "forward delete is Windows key 46";
    EXPECT_FALSE(MacKey(0, 'A').IsNavigationKey());
}

// Equality on the Mac has a direction: the rule depends on whether the keypad key is the object or
// the argument. A keypad argument without modifiers compares key codes, 18 against 83, and fails;
// with Command it compares the character '1' and matches. A keypad object refuses the main key
// even with equal modifiers.
TEST(HotKeyValue, MacEqualityComparesKeypadAndFunctionKeysByKeyCode)
{
    const HotKeyCode keypad1 = MacKey(83, '1');
    const HotKeyCode main1 = MacKey(18, '1');
    const HotKeyCode keypad1Command = MacKey(83, '1', kCommand);
    const HotKeyCode main1Command = MacKey(18, '1', kCommand);
    const HotKeyCode f1 = MacKey(122, 16, kCommand);
    struct Case
    {
        const char* name;
        // The object whose Equals is called, with right as its argument. Swapping the two changes
        // the result in some rows.
        HotKeyCode left;
        HotKeyCode right;
        bool equal;
    } cases[] = {
        {"keypad key without modifiers: only its key code", main1, keypad1, false},
        {"main key is not the keypad's", keypad1, main1, false},
        {"keypad key equals itself", keypad1, MacKey(83, '1'), true},
        {"keypad key with modifiers, as other, matches the character", main1Command, keypad1Command, true},
        {"but not the other way round", keypad1Command, main1Command, false},
        {"keypad keys with different modifiers", main1Command, MacKey(83, '1', kShift), false},
        {"function key with its modifiers", f1, MacKey(122, 16, kCommand), true},
        {"function keys share a character, not a key code", f1, MacKey(120, 16, kCommand), false},
        {"function key with other modifiers", f1, MacKey(122, 16), false},
        {"function key as this only", MacKey(122, 16), MacKey(0, 16), false},
        {"main keys compare characters: a stored code without key code equals the key",
         HotKeyCode(HotKeyCodeMacValue(0, 0, kShift, false)), MacKey(0, 'A', kShift), true},
        {"main keys with other modifiers", MacKey(0, 'A', kShift), MacKey(0, 'A', kCommand), false},
        {"Mac and Windows values", MacKey(0, 'A'), WindowsKey('A'), false},
        {"Windows values: extended flag counts", WindowsKey(46, HOTKEY_EXTENDED), WindowsKey(46), false},
        {"Windows values", WindowsKey(46, HOTKEY_SHIFT), WindowsKey(46, HOTKEY_SHIFT), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left.Equals(c.right), c.equal);
        // Must stay the exact opposite of Equals in the same direction, also where swapping the
        // sides would give another answer.
        EXPECT_EQ(c.left.NotEquals(c.right), !c.equal);
    }
    EXPECT_FALSE(keypad1.GetValue().Equals(nullptr));
}

// Hot keys made of modifiers alone end in "+", as the key is still to come. The order in the text
// is fixed: Alt with Meta reads "Meta+Alt+" whichever way the flags are combined.
TEST(HotKeyValue, ModifierOnlyHotKeysShowTheirModifiers)
{
    struct Case
    {
        Qt::KeyboardModifiers modifiers;
        const char* text;
    } cases[] = {
        {Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+"},
        {Qt::MetaModifier, "Meta+"},
        {Qt::AltModifier | Qt::MetaModifier, "Meta+Alt+"},
        {Qt::NoModifier, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::unique_ptr<HotKeyCode> hotKey(HotKeyCode::FromModifiers(c.modifiers));
        // Holds for no modifiers at all too: the result is then an object with empty text, not
        // null.
        EXPECT_TRUE(hotKey->IsModifierKey());
        EXPECT_EQ(Utf8(hotKey->GetText(false)), c.text);
        // Converts back to Qt flags, so a modifier swapped or lost on the way in would show here
        // even if the text looked right.
        EXPECT_EQ(HotKeyModifiersToQtModifiers(hotKey->GetValue().GetModifiersConst()), c.modifiers);
    }
}

TEST(HotKeyValue, EmptyHotKeyHasNoTextNoSequenceAndNoCode)
{
    // A default-built hot key answers these questions with empty results, so callers can ask
    // without checking IsValid first.
    const HotKeyCode empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(Utf8(empty.GetText(false)), "");
    EXPECT_TRUE(empty.ToQKeySequence().isEmpty());
    EXPECT_EQ(empty.GetPortableCodeValue(), 0);
    EXPECT_EQ(empty.GetData(), nullptr);
    // Meta and Ctrl stay separate names in the text made from a Qt key sequence.
    EXPECT_EQ(Utf8(QKeySequenceToText(QKeySequence(Qt::META | Qt::Key_Home))), "Meta+Home");
}

TEST(HotKeyValue, ShortcutContextSetsDigitsAndKeysWithoutCharacterApart)
{
    // Main and keypad digits, keys 23 and 87, get the same context because the character decides,
    // not the position.
    EXPECT_EQ(MacKey(23, '5').GetShortcutContext(), HotKeyCode::kDigitShortcutContext);
    EXPECT_EQ(MacKey(87, '5').GetShortcutContext(), HotKeyCode::kDigitShortcutContext) << "keypad digit";
    // Key 56 is Shift, which has the character 0. Its key code still makes the stored code
    // nonzero.
    EXPECT_EQ(MacKey(56, 0).GetShortcutContext(), HotKeyCode::kDigitShortcutContext) << "no character";
    EXPECT_EQ(MacKey(0, 'A').GetShortcutContext(), Qt::WindowShortcut);
    // F1 carries the character 16, so it does not count as a key without a character and gets the
    // window context like a letter.
    EXPECT_EQ(MacKey(122, 16).GetShortcutContext(), Qt::WindowShortcut);
}
