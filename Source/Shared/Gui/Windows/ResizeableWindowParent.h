// ResizeableWindowParent: a window that lays out the controls placed on it.
#pragma once

#include "Gui/Drawing/GuiRect.h"

class ResizeableWindowParent
{
public:
    virtual ~ResizeableWindowParent() {}
    virtual bool Reserved112() = 0;
    virtual int Reserved113() = 0;
    // Where the parent lays out its items.
    virtual GuiRect GetLayoutRect() = 0;
    virtual int Reserved115() { return 0; }
};
