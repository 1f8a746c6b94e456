// IKeyboardEventReceiver: the window a key went to, as the key handlers are told of it.
#pragma once

class IKeyboardEventReceiver
{
public:
    virtual ~IKeyboardEventReceiver() {}
};
