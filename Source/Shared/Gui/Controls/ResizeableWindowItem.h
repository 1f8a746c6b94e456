// ResizeableWindowItem: a control as an item that a resizeable parent window places.
// Rectangles are the framework's, right and bottom exclusive.
#pragma once

#include "Gui/Drawing/GuiRect.h"

class ResizeableWindowItem
{
public:
    // What GetPreferredSize gives for no preferred size.
    static constexpr int kNoPreferredSize = -1;

    virtual ~ResizeableWindowItem() {}
    // False when the preferred size is (-1, -1).
    virtual bool HasPreferredSize()
    {
        int width = 0;
        int height = 0;
        GetPreferredSize(width, height);
        return width != kNoPreferredSize || height != kNoPreferredSize;
    }
    // (-1, -1): no preferred size.
    virtual void GetPreferredSize(int& width, int& height)
    {
        width = kNoPreferredSize;
        height = kNoPreferredSize;
    }
    virtual GuiRect GetItemRect() = 0;
    virtual void SetItemRect(const GuiRect& rect) = 0;
};
