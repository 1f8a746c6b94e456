// WindowActionProvider: describes a window's numbered commands to its
// WindowActionManager (numbers 0 to count - 1).
#pragma once

#include "Utils/KelString.h"

class WindowActionProvider
{
public:
    virtual ~WindowActionProvider() {}
    virtual Kel::String GetActionName(int number) = 0;
    virtual Kel::String GetActionExtraText(int) { return Kel::String(); }
    // Negative when the command has no action.
    virtual int FindActionNumber(int commandId) = 0;
    virtual int GetCommandId(int number) = 0;
};
