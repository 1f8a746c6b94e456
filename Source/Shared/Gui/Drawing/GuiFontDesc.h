// GuiFontDesc: what a GuiFont is made from.
#pragma once

#include "Utils/KelString.h"

#include <cstdint>

struct GuiFontDesc
{
    Kel::String m_FamilyName;
    // Pixels.
    int32_t m_Size = 0;
    // 1/8192 degree, counter-clockwise; 0 for horizontal text.
    int32_t m_Angle = 0;
    bool m_Bold = false;
    bool m_Italic = false;
    bool m_Underline = false;
    // Stored, returned and compared; the drawing layer gives it no meaning.
    int32_t m_Extra = 0;
};
