/*
 * Keeps the single handler that dialogs share, and tells dialogs from other windows by run-time
 * type and IsDialog; a null window gives null.
 */
#include "Gui/Windows/DialogResultHandler.h"

#include "Gui/Windows/ManagedWindow.h"

namespace {

DialogResultHandler g_Handler = nullptr;

} // namespace

void SetDialogResultHandler(DialogResultHandler handler)
{
    g_Handler = handler;
}

DialogResultHandler GetDialogResultHandler()
{
    return g_Handler;
}

ManagedWindow* AsDialog(EventWindow* window)
{
    auto* managed = dynamic_cast<ManagedWindow*>(window);
    return managed != nullptr && managed->IsDialog() ? managed : nullptr;
}
