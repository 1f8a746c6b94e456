/*
 * Picks out the framework's alerts by class name and turns the recorded ones into text lines for
 * comparison.
 */
#include "TestSupport/Gui/AlertResponder.h"

namespace TestSupport {

bool AlertResponder::Handles(const QWidget* modal) const
{
    return modal->inherits(kAlertClass);
}

std::vector<std::string> AlertResponder::Lines() const
{
    std::vector<std::string> lines;
    for (const SeenModal& seen : Seen())
    {
        std::string line;
        for (size_t i = 0; i < seen.texts.size(); ++i)
            line += (i == 0 ? "" : "|") + seen.texts[i];
        // Added even without buttons, so such an alert's line ends in "|".
        line += "|";
        for (size_t i = 0; i < seen.buttons.size(); ++i)
            line += (i == 0 ? "" : ",") + seen.buttons[i];
        lines.push_back(line);
    }
    return lines;
}

} // namespace TestSupport
