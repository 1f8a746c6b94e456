/*
 * Converts modifiers between Qt and the hot key record; the two functions must stay mirror images,
 * or a shortcut's text would name the wrong keys.
 */
#include "Gui/Drawing/HotKeyModifiers.h"

HotKeyModifiers QtModifiersToHotKeyModifiers(Qt::KeyboardModifiers modifiers)
{
    // Qt::ControlModifier alone sets only m_Command; Qt's keypad flag is dropped.
    return HotKeyModifiers(modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::MetaModifier),
                           modifiers.testFlag(Qt::AltModifier), modifiers.testFlag(Qt::ControlModifier), false);
}

Qt::KeyboardModifiers HotKeyModifiersToQtModifiers(const HotKeyModifiers& modifiers)
{
    Qt::KeyboardModifiers result;
    result.setFlag(Qt::AltModifier, modifiers.m_Alt);
    result.setFlag(Qt::ControlModifier, modifiers.m_Command);
    result.setFlag(Qt::MetaModifier, modifiers.m_Control);
    result.setFlag(Qt::ShiftModifier, modifiers.m_Shift);
    return result;
}
