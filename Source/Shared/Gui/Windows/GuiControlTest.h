// GuiControlTest: the automation interface of a window: test code types text into the
// window's widget and presses or releases keys on it as a user would. Every operation
// does nothing by default.
//
// The interface that drives Qt comes from a factory registered here. The test support
// registers one over Qt's test keys; the shipped programs register none, so they carry
// no test library and their windows' interfaces do nothing. GUI thread only.
#pragma once

#include "Utils/KelString.h"

class HotKeyCode;
class QWidget;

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

// Makes the interface over a widget (never null); the caller owns it.
typedef GuiControlTest* (*GuiControlTestFactory)(QWidget* widget);

// Null removes the factory.
void SetGuiControlTestFactory(GuiControlTestFactory factory);
// A new interface over the widget that the caller owns: the registered factory's, or
// one that does nothing when none is registered.
GuiControlTest* CreateGuiControlTest(QWidget* widget);
