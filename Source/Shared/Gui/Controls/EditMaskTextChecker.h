// EditMaskTextChecker: an outside check an edit mask may carry; the validators ask it
// about every text they would accept.
#pragma once

#include "Utils/KelString.h"

class GuiWindow;

class EditMaskTextChecker
{
public:
    virtual ~EditMaskTextChecker() {}
    // control: the field the mask works for. False refuses the text.
    virtual bool IsTextValid(GuiWindow* control, const Kel::String& text) = 0;
};
