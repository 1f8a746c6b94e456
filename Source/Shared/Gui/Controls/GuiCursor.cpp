/*
 * Forwards to GuiCursorImp, which makes and holds the QCursor for each of the three ways to
 * construct one.
 */
#include "Gui/Controls/GuiCursor.h"

#include "Gui/Controls/GuiCursorImp.h"

GuiCursor::GuiCursor(int shape) : m_Imp(new GuiCursorImp(shape))
{
}

GuiCursor::GuiCursor(const CursorHandle& handle) : m_Imp(new GuiCursorImp(handle))
{
}

GuiCursor::GuiCursor(const GuiBitmap& bitmap, int hotX, int hotY) : m_Imp(new GuiCursorImp(bitmap, hotX, hotY))
{
}

GuiCursor::~GuiCursor() = default;

const QCursor* GuiCursor::GetQCursor() const
{
    return m_Imp.Get()->GetQCursor();
}

const QCursor* GuiCursor::GetQCursorForWidget() const
{
    const QCursor* cursor = GetQCursor();
    // The null test has to come first, because a null cursor has no shape to ask for.
    return cursor != nullptr && cursor->shape() != Qt::WaitCursor ? cursor : nullptr;
}
