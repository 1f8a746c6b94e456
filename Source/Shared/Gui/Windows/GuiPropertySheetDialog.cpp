/*
 * Constructs both halves of the sheet with the same parent: the page switcher takes the title,
 * pages and start index, the dialog the form's resource id.
 */
#include "Gui/Windows/GuiPropertySheetDialog.h"

GuiPropertySheetDialog::GuiPropertySheetDialog(GuiWindow* parent, int resourceId, PropertySheetPageList* pages) :
    GuiPropertySheetDialog(parent, Kel::String(), pages, resourceId, 0)
{
}

GuiPropertySheetDialog::GuiPropertySheetDialog(GuiWindow* parent, const Kel::String& title,
                                               PropertySheetPageList* pages, int resourceId, int startIndex) :
    GuiPropertySheet(parent, title, pages, startIndex),
    GuiDialog(resourceId, parent)
{
}
