// The part of a HotKeyCode that holds its key value and its data. Each hot key has its
// own: copies clone the value, and clone the data when it is owned (else share it).
#pragma once

#include "Gui/Drawing/IHotKeyCodeData.h"
#include "Gui/Drawing/IHotKeyCodeSystemValue.h"
#include "Utils/TOwnedPtr.h"

class HotKeyCodeImp
{
public:
    // Takes the value (never null).
    explicit HotKeyCodeImp(IHotKeyCodeSystemValue* value);
    HotKeyCodeImp(const HotKeyCodeImp& other);
    // Deletes the data it owned, then copies as the copy constructor does.
    HotKeyCodeImp& operator=(const HotKeyCodeImp& other);
    ~HotKeyCodeImp();

    IHotKeyCodeSystemValue& GetValue() const { return *m_Value.Get(); }
    IHotKeyCodeData* GetData() const { return m_Data; }
    // Deletes the data held before when it is owned (and not the new data itself).
    void SetData(IHotKeyCodeData* data);

private:
    static IHotKeyCodeData* CopyData(IHotKeyCodeData* data);

    TOwnedPtr<IHotKeyCodeSystemValue> m_Value;
    IHotKeyCodeData* m_Data = nullptr;
};
