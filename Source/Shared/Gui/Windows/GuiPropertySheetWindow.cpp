/*
 * Constructs the page switcher first, then the embedded dialog over the form, both with the same
 * parent.
 */
#include "Gui/Windows/GuiPropertySheetWindow.h"

GuiPropertySheetWindow::GuiPropertySheetWindow(GuiWindow* parent, const Kel::String& title,
                                               PropertySheetPageList* pages, int resourceId, int startIndex) :
    GuiPropertySheet(parent, title, pages, startIndex),
    EmbeddableDialog(resourceId, parent, 0, 0)
{
}
