// GuiFontName: a font family or style name beside its form in the user's language.
// Here no font source localises names, so both are always equal.
#pragma once

#include "Utils/KelString.h"

struct GuiFontName
{
    // The name as Qt and the font files use it.
    Kel::String m_Name;
    Kel::String m_LocalisedName;
};
