// EditMaskCharFilter: an outside filter an edit mask of characters may carry: it lets
// through characters the mask's set refuses and tidies the text that remains.
#pragma once

#include "Utils/KelString.h"

class EditMaskCharFilter
{
public:
    virtual ~EditMaskCharFilter() {}
    // Changes the text in place.
    virtual void FixUpText(Kel::String& text) = 0;
    // True lets a character through that the mask's set refuses.
    virtual bool AcceptsChar(int code) = 0;
};
