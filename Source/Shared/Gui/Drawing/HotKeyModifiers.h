// HotKeyModifiers: the five modifier flags of a hot key, as the framework names them.
// Control is the Control key of a Mac keyboard (Qt's Meta modifier, the Super key here)
// and command the Command key (Qt's Control modifier, the Ctrl key here). The fifth
// flag has no producer; it is kept, copied and compared with the others.
#pragma once

#include <Qt>

struct HotKeyModifiers
{
    HotKeyModifiers() = default;
    HotKeyModifiers(bool shift, bool control, bool alt, bool command, bool spare) :
        m_Shift(shift),
        m_Control(control),
        m_Alt(alt),
        m_Command(command),
        m_Spare(spare)
    {
    }

    bool operator==(const HotKeyModifiers& other) const
    {
        return m_Shift == other.m_Shift && m_Control == other.m_Control && m_Alt == other.m_Alt &&
               m_Command == other.m_Command && m_Spare == other.m_Spare;
    }
    bool operator!=(const HotKeyModifiers& other) const { return !(*this == other); }
    bool IsEmpty() const { return *this == HotKeyModifiers(); }

    bool m_Shift = false;
    bool m_Control = false;
    bool m_Alt = false;
    bool m_Command = false;
    bool m_Spare = false;
};

// Qt's keyboard modifiers and the framework's flags: shift Shift, control Meta, alt Alt,
// command Control. The spare flag has no Qt modifier.
HotKeyModifiers QtModifiersToHotKeyModifiers(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers HotKeyModifiersToQtModifiers(const HotKeyModifiers& modifiers);
