// GuiCursor: a mouse cursor of the framework: a shape (WAIT, CROSS, WHATS_THIS, ARROW,
// SIZE_VERTICAL, SIZE_HORIZONTAL, SIZE_FDIAGONAL, SIZE_BDIAGONAL, OPEN_HAND; any other
// number an arrow), a bitmap with its hot spot, or a copy of a cursor handed around. A
// cursor made without a QApplication (a console program) is null and applies to
// nothing. Event windows set cursors on their widgets, but never the wait cursor: that
// one belongs to the whole application (WaitCursorImp). GUI thread only.
#pragma once

#include "Utils/TOwnedPtr.h"

class CursorHandle;
class GuiBitmap;
class GuiCursorImp;
class QCursor;

class GuiCursor
{
public:
    enum
    {
        WAIT = 0,
        CROSS = 1,
        WHATS_THIS = 2,
        ARROW = 3,
        SIZE_VERTICAL = 4,
        SIZE_HORIZONTAL = 5,
        SIZE_FDIAGONAL = 6,
        SIZE_BDIAGONAL = 7,
        OPEN_HAND = 8,
    };

    explicit GuiCursor(int shape);
    // A copy of the handle's cursor; an arrow when it holds none.
    explicit GuiCursor(const CursorHandle& handle);
    // The bitmap's image with the hot spot at (x, y); an arrow when it has no image.
    GuiCursor(const GuiBitmap& bitmap, int hotX, int hotY);
    virtual ~GuiCursor();
    GuiCursor(const GuiCursor&) = delete;
    GuiCursor& operator=(const GuiCursor&) = delete;

    // Null for a null cursor.
    const QCursor* GetQCursor() const;
    // What an event window sets on its widget: null for a null cursor and for the wait
    // cursor.
    const QCursor* GetQCursorForWidget() const;

private:
    TOwnedPtr<GuiCursorImp> m_Imp;
};
