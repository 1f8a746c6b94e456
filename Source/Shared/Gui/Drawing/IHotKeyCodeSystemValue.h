// IHotKeyCodeSystemValue: the key of a hot key in one platform's numbers, with its
// modifier record. HotKeyCodeMacValue (what key events make here) and
// HotKeyCodeWindowsValue (made only from portable codes) implement it. Values are plain
// objects owned by their hot key or by whoever asked for a clone or a portable code.
// The virtual operations keep their slot order.
#pragma once

#include "Gui/Drawing/HotKeyModifiers.h"
#include "Gui/Drawing/PortableHotKeyCode.h"
#include "Utils/KelString.h"

class IHotKeyCodeSystemValue
{
public:
    virtual ~IHotKeyCodeSystemValue() {}

    // The key as a Windows virtual-key code.
    virtual int GetVirtualKey() const = 0;
    virtual const HotKeyModifiers& GetModifiersConst() const = 0;
    // The value's own record: changes to it change the value.
    virtual HotKeyModifiers& GetModifiers() = 0;
    // A new code, owned by the caller.
    virtual PortableHotKeyCode* GetPortableCode() const = 0;
    // A new value of the same class, owned by the caller.
    virtual IHotKeyCodeSystemValue* Clone() const = 0;
    virtual void ClearModifiers() = 0;
    // False for null and for a value of the other class.
    virtual bool Equals(const IHotKeyCodeSystemValue* other) const = 0;
    // HOTKEY_PLATFORM_WINDOWS or HOTKEY_PLATFORM_MAC.
    virtual int GetPlatform() const = 0;
    // The shortcut text: native as the platform writes it, else Qt's portable form.
    virtual Kel::String GetText(bool native) const = 0;
    virtual int GetCharacter() const = 0;
    // The character the key types with its modifiers; 0 when none.
    virtual int GetTypedCharacter() const = 0;
    virtual bool IsNavigationKey() const = 0;
    // A key that types into or moves within a text field.
    virtual bool IsTextEditingKey() const = 0;
    virtual bool IsValid() const = 0;
    // The key is itself Shift, Control, Option or Command.
    virtual bool IsModifierKey() const = 0;

    // A new value for the code, owned by the caller: platform 1 a Windows value,
    // platform 2 a Mac value, any other platform null.
    static IHotKeyCodeSystemValue* Create(const PortableHotKeyCode& code);

protected:
    // The text-editing test on a Windows virtual key; the Mac adds "=" (61) and the
    // punctuation keys 186 to 192.
    static bool IsTextEditingVirtualKey(int virtualKey, bool macKeys);
};
