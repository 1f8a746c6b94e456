// CustomComboItemCallback: draws the items of a combo box's list itself
// (CustomComboItemDelegateQObject).
#pragma once

#include "Gui/Drawing/GuiRect.h"

class GuiSurface;

class CustomComboItemCallback
{
public:
    virtual ~CustomComboItemCallback() {}
    // The height of every item, in pixels.
    virtual int GetItemHeight() = 0;
    // Draws the item of the row on a surface of the item's size, over what the list
    // drew for it; origin is (0, 0); on: the item is checked. The last flag is always true.
    virtual void DrawItem(int row, GuiSurface* surface, const GuiPoint& origin, bool on, bool always) = 0;
};
