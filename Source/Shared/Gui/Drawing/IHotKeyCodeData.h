// IHotKeyCodeData: something a hot key carries beside its key (the Qt key event it was
// made from). Owned data lives and is copied with its hot key; data that is not owned
// is only shared by the hot keys that point at it, and outlives them.
#pragma once

class IHotKeyCodeData
{
public:
    virtual ~IHotKeyCodeData() {}
    // The hot key deletes the data with itself and clones it with itself.
    virtual bool IsOwned() const = 0;
    // A new copy, owned by the caller.
    virtual IHotKeyCodeData* Clone() const = 0;
};
