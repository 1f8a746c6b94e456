// IMenuBarSource: hands a GuiMenu of the bar shape the QMenuBar to fill.
#pragma once

class QMenuBar;

class IMenuBarSource
{
public:
    virtual ~IMenuBarSource() {}
    // The bar to fill (not handed over), or null for a new parentless bar.
    virtual QMenuBar* GetMenuBar() = 0;
};
