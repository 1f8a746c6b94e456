// HotKeyFilterCallback: what a hot-key field asks before it takes a key.
#pragma once

#include <cstdint>

class HotKeyCode;

class HotKeyFilterCallback
{
public:
    virtual ~HotKeyFilterCallback() {}
    // context: the value the field's owner set with the filter. True takes the key.
    virtual bool AcceptsHotKey(intptr_t context, const HotKeyCode& key) = 0;
};
