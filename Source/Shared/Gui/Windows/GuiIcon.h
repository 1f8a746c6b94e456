#pragma once

// GuiIcon: the framework's icon, as the about dialog holds one. It carries nothing yet:
// making and destroying one does nothing.
class GuiIcon
{};
