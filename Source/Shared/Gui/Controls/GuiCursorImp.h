// GuiCursorImp: the Qt side of a GuiCursor: its QCursor, none when the cursor was made
// while no QApplication ran (a console program).
#pragma once

#include <QCursor>
#include <memory>

class CursorHandle;
class GuiBitmap;

class GuiCursorImp
{
public:
    explicit GuiCursorImp(int shape);
    explicit GuiCursorImp(const CursorHandle& handle);
    GuiCursorImp(const GuiBitmap& bitmap, int hotX, int hotY);
    GuiCursorImp(const GuiCursorImp&) = delete;
    GuiCursorImp& operator=(const GuiCursorImp&) = delete;

    // Null without cursor.
    const QCursor* GetQCursor() const { return m_Cursor.get(); }

    // The Qt shape of a framework shape number; an arrow for numbers it does not know.
    static Qt::CursorShape ToQtShape(int shape);

private:
    std::unique_ptr<QCursor> m_Cursor;
};
