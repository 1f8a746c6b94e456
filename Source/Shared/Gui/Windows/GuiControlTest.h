// GuiControlTest: the automation interface of a window: test code types text into the
// window's widget and presses or releases keys on it as a user would. Every operation
// does nothing by default; the window layer's implementation drives Qt.
#pragma once

#include "Utils/KelString.h"

class HotKeyCode;

class GuiControlTest
{
public:
    virtual ~GuiControlTest() {}
    virtual void TypeText(const Kel::String&) {}
    virtual void SendKeyDown(const HotKeyCode&) {}
    virtual void SendKeyUp(const HotKeyCode&) {}
    virtual void Reserved5() {}
    virtual void Reserved6() {}
};
