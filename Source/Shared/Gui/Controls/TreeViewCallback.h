// TreeViewCallback: the text source of a tree view's model.
#pragma once

#include "Utils/KelString.h"

class TreeViewCallback
{
public:
    virtual ~TreeViewCallback() {}
    // owner: the value given to the model. False when the item has no text.
    virtual bool GetItemText(void* owner, int id, Kel::String& text) = 0;
};
