/*
 * Builds the WAIT cursor base first, because WaitCursorImp reads it.
 */
#include "Gui/Controls/WaitCursor.h"

#include "Gui/Controls/WaitCursorImp.h"

WaitCursor::WaitCursor() : GuiCursor(WAIT), m_Imp(new WaitCursorImp(*this))
{
}

WaitCursor::~WaitCursor() = default;
