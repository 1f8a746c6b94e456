/*
 * Maps a dialog's two closing commands to EndDialog, with a callback able to veto OK.
 */
#include "Projects/ControlPanel/QVDialogCommands.h"

#include "Gui/Windows/GuiDialog.h"

bool HandleOkOrCancelCommand(GuiDialog& dialog, int id, const std::function<bool()>& accept)
{
    if (id == GuiDialog::kOkId)
    {
        if (accept())
            dialog.EndDialog(true);
        // A refused OK still counts as handled.
        return true;
    }
    if (id == GuiDialog::kCancelId)
    {
        dialog.EndDialog(false);
        return true;
    }
    return false;
}
