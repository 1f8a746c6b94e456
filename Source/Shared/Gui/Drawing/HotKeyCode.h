// HotKeyCode: one key press or keyboard shortcut, a key with its modifier flags as the
// platform value sees it (key events here make Mac values; see HotKeyCodeMacValue). A
// value type: every hot key has its own platform value, and a hot key made from a Qt key
// event carries its own copy of that event as data. GUI thread only.
#pragma once

#include "Gui/Drawing/HotKeyModifiers.h"
#include "Gui/Drawing/IHotKeyCodeData.h"
#include "Gui/Drawing/IHotKeyCodeSystemValue.h"
#include "Gui/Drawing/PortableHotKeyCode.h"
#include "Utils/KelString.h"
#include "Utils/TOwnedPtr.h"

#include <Qt>

class HotKeyCodeImp;
class QKeyEvent;
class QKeySequence;

class HotKeyCode
{
public:
    // The shortcut context GetShortcutContext gives digit keys and keys without a
    // character. Qt has no such context (it would act as a window shortcut): window
    // actions map it to Qt::WindowShortcut and never hand it to Qt as it is.
    static constexpr int kDigitShortcutContext = 4;

    enum WithoutModifiersTag
    {
        WITHOUT_MODIFIERS
    };

    // The empty hot key: a default Mac value, not valid, with no text.
    HotKeyCode();
    // A clone of the value, no data.
    explicit HotKeyCode(const IHotKeyCodeSystemValue& value);
    // The value of the code's platform (1 Windows, 2 Mac); any other platform gives the
    // empty hot key.
    explicit HotKeyCode(const PortableHotKeyCode& code);
    // Clones the value, and the data when owned (shared otherwise).
    HotKeyCode(const HotKeyCode& other);
    // Such a copy with all modifiers cleared.
    HotKeyCode(const HotKeyCode& other, WithoutModifiersTag);
    HotKeyCode& operator=(const HotKeyCode& other);
    ~HotKeyCode();

    // Forwarded to the value (IHotKeyCodeSystemValue).
    bool IsValid() const;
    bool IsModifierKey() const;
    bool IsTextEditingKey() const;
    bool IsNavigationKey() const;
    int GetVirtualKey() const;
    int GetCharacter() const;
    int GetTypedCharacter() const;
    bool HasShift() const;
    bool HasControl() const;
    bool HasAlt() const;
    bool HasCommand() const;
    Kel::String GetText(bool native) const;
    // The value's equality with other's value; other decides the Mac rule's cases.
    bool Equals(const HotKeyCode& other) const;
    bool NotEquals(const HotKeyCode& other) const { return !Equals(other); }
    // A new code, owned by the caller.
    PortableHotKeyCode* GetPortableCode() const;
    // The portable code's 32 bits.
    int GetPortableCodeValue() const;
    const IHotKeyCodeSystemValue& GetValue() const;

    // The hot key takes the data; the data held before is deleted when owned.
    void SetData(IHotKeyCodeData* data);
    // The data, or null.
    IHotKeyCodeData* GetData() const;

    // A new hot key owned by the caller, or null for key 0, Caps Lock, Num Lock and keys
    // MacKeyboardLayout does not know. The modifiers are the application's current state
    // (QGuiApplication::keyboardModifiers), not the event's; the keypad flag is the event's.
    static HotKeyCode* FromQKeyEvent(const QKeyEvent& event);
    // A new modifier-only hot key owned by the caller.
    static HotKeyCode* FromModifiers(Qt::KeyboardModifiers modifiers);
    // The native text read back as a key sequence; empty for an invalid hot key.
    QKeySequence ToQKeySequence() const;
    // kDigitShortcutContext when the character is a digit or there is none, else
    // Qt::WindowShortcut.
    int GetShortcutContext() const;

private:
    TOwnedPtr<HotKeyCodeImp> m_Imp;
};

// The sequence as Qt's portable text.
Kel::String QKeySequenceToText(const QKeySequence& sequence);
