#include "Gui/Controls/GuiControlsModule.h"

void RegisterGuiControls()
{
    // The basic controls bind to Qt's own classes and register nothing.
}
