// CompleterCallback: what the owner of a CompleterEditControl hears.
#pragma once

#include "Utils/KelString.h"

class CompleterCallback
{
public:
    virtual ~CompleterCallback() {}
    // The user picked this completion.
    virtual void OnCompletionChosen(const Kel::String&) {}
};
