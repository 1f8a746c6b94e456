#include "Gui/Controls/GuiControlsModule.h"

#include "Gui/Controls/QtDialogEditControlResourceMasker.h"
#include "Gui/Windows/FormMasker.h"

void RegisterGuiControls()
{
    SetFormMasker(MaskDialogForm);
}
