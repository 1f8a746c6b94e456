/*
 * Builds a page as an embedded dialog under the sheet's page parent and leaves embedding, showing
 * and placing to the dialog base.
 */
#include "Gui/Windows/PropertySheetPage.h"

#include "Gui/Windows/GuiPropertySheet.h"

namespace {

// Takes the sheet as an argument because the base class is initialised before m_Sheet is set.
GuiWindow* PageParent(GuiPropertySheet* sheet)
{
    return sheet != nullptr ? sheet->GetPageParent() : nullptr;
}

} // namespace

PropertySheetPage::PropertySheetPage(int resourceId, GuiPropertySheet* sheet, const Kel::String& title) :
    PropertySheetPage(ResId(resourceId), sheet, title)
{
}

PropertySheetPage::PropertySheetPage(const ResId& resId, GuiPropertySheet* sheet, const Kel::String& title) :
    EmbeddableDialog(resId, PageParent(sheet), 0, 0),
    m_Resource(resId),
    m_Title(title),
    m_Created(false),
    m_Sheet(sheet)
{
}

void PropertySheetPage::ShowIn(GuiWindow* container)
{
    EmbedIn(container);
}

void PropertySheetPage::CreateAt(int x, int y, int width, int height)
{
    // The form is shown first so that there is something to place.
    ShowModeless();
    SetGeometryInHost(x, y, width, height);
}
