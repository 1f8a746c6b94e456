// WaitCursor: a cursor of the wait shape with its override part. The framework never
// sets the wait cursor on a widget nor as the application's override (WaitCursorImp
// refuses it), so making one changes no cursor.
#pragma once

#include "Gui/Controls/GuiCursor.h"
#include "Utils/TOwnedPtr.h"

class WaitCursorImp;

class WaitCursor : public GuiCursor
{
public:
    WaitCursor();
    ~WaitCursor() override;

private:
    TOwnedPtr<WaitCursorImp> m_Imp;
};
