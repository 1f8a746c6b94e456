// WaitCursorImp: the application's override cursor while it lives: made from a cursor
// that is not the wait cursor, it sets that cursor over every window and restores the
// previous one when it goes. A wait cursor, a null cursor or no QApplication set none.
#pragma once

class GuiCursor;

class WaitCursorImp
{
public:
    explicit WaitCursorImp(const GuiCursor& cursor);
    ~WaitCursorImp();
    WaitCursorImp(const WaitCursorImp&) = delete;
    WaitCursorImp& operator=(const WaitCursorImp&) = delete;

    bool HasOverride() const { return m_Overrides; }

private:
    bool m_Overrides = false;
};
