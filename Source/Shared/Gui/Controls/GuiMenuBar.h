// GuiMenuBar: the menu bar of a GuiMenu; it holds its implementation part, through
// which GuiMenu reaches the top-level menus.
#pragma once

#include "Utils/NonCopyable.h"
#include "Utils/TOwnedPtr.h"

class GuiMenuBarImp;

class GuiMenuBar : public NonCopyable
{
public:
    // Takes the part.
    explicit GuiMenuBar(GuiMenuBarImp* imp);
    ~GuiMenuBar();

    GuiMenuBarImp* GetImp() const { return m_Imp.Get(); }

private:
    TOwnedPtr<GuiMenuBarImp> m_Imp;
};
