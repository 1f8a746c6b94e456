// The results of GuiFont's text measurement, in pixels.
#pragma once

struct GuiTextMetrics
{
    // The advance width of the text.
    double m_Width = 0;
    // The left edge of the ink; each operation says its sign.
    double m_Left = 0;
    // How far the ink reaches past the advance width: ink right edge minus advance width.
    double m_Overhang = 0;
};

struct GuiTextSize
{
    double m_Width = 0;
    double m_Height = 0;
};
