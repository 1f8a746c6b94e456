// QtControlTestInterface: the automation interface of a window, over QtTest's key
// simulation; the GUI test mains register it as the window layer's factory, so every
// window in a test gets it. The events go through QApplication::notify, so the window's
// event filter sees them as real keys. QtTest's default key delay applies: handlers may
// run while a call waits. It keeps the widget the window had when it was made; once that
// widget is deleted every operation does nothing.
#pragma once

#include "Gui/Windows/GuiControlTest.h"

#include <QPointer>
#include <QWidget>

namespace TestSupport {

class QtControlTestInterface : public GuiControlTest
{
public:
    explicit QtControlTestInterface(QWidget* widget) : m_Widget(widget) {}

    // One click per UTF-16 unit, without modifiers; a unit above 255 is clicked as
    // character 0 (Qt's test keys are 8-bit). Characters without a Qt test key
    // (control characters, 0 among them) go out with key 0.
    void TypeText(const Kel::String& text) override;
    // The key with its modifiers (command Ctrl, control Meta, shift, alt); an empty
    // hot key presses the space bar.
    void SendKeyDown(const HotKeyCode& key) override;
    void SendKeyUp(const HotKeyCode& key) override;

private:
    QPointer<QWidget> m_Widget;
};

// Registers QtControlTestInterface as the factory of the windows' automation interfaces.
void InstallQtControlTestInterface();

} // namespace TestSupport
