// DockableWindowFeatures: where a dock window may dock and what the user may do with it.
#pragma once

struct DockableWindowFeatures
{
    bool m_DockLeft = true;
    bool m_DockRight = true;
    bool m_DockTop = true;
    bool m_DockBottom = true;
    bool m_Floatable = true;
    bool m_Closable = true;
};
