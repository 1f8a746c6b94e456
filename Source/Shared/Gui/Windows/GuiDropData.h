// GuiDropData: what a drag carries: the local files of a drop, in their order, and a
// text. It always travels in a shared pointer, so the dragging and the receiving side
// may each keep it as long as they need.
#pragma once

#include "Utils/KelString.h"

#include <memory>
#include <vector>

class GuiDropData
{
public:
    GuiDropData() = default;
    virtual ~GuiDropData() {}

    const std::vector<Kel::String>& GetFiles() const { return m_Files; }
    void AddFile(const Kel::String& path) { m_Files.push_back(path); }
    const Kel::String& GetText() const { return m_Text; }
    void SetText(const Kel::String& text) { m_Text = text; }

private:
    std::vector<Kel::String> m_Files;
    Kel::String m_Text;
};

using GuiDropDataPtr = std::shared_ptr<GuiDropData>;
