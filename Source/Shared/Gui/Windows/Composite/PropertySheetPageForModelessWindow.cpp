/*
 * Ties a sheet page to its modeless sheet window and turns the making of its form into an
 * OnInitPage call that receives that window.
 */
#include "Gui/Windows/Composite/PropertySheetPageForModelessWindow.h"

#include "Gui/Windows/Composite/TabsPropertySheetWindow.h"

PropertySheetPageForModelessWindow::PropertySheetPageForModelessWindow(int resourceId, TabsPropertySheetWindow* sheet,
                                                                       const Kel::String& title) :
    PropertySheetPage(resourceId, sheet, title),
    m_SheetWindow(sheet)
{
}

GuiWindow* PropertySheetPageForModelessWindow::GetSheetWindow()
{
    // Reaches GuiWindow by way of the EmbeddableDialog base; a null sheet stays null.
    return static_cast<EmbeddableDialog*>(m_SheetWindow);
}

void PropertySheetPageForModelessWindow::OnInitDialog()
{
    OnInitPage(GetSheetWindow());
}
