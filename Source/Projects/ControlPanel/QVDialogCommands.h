// The OK and Cancel commands as every dialog of the panel handles them.
#pragma once

#include <functional>

class GuiDialog;

// OK (id 1) runs accept and ends the dialog with OK only when it answers true, so a
// refused OK leaves the dialog open; Cancel (id 2) ends it with Cancel. True for those
// two ids (handled), false for every other.
bool HandleOkOrCancelCommand(GuiDialog& dialog, int id, const std::function<bool()>& accept);
