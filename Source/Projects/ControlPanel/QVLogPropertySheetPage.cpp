#include "Projects/ControlPanel/QVLogPropertySheetPage.h"

QVLogPropertySheetPage::QVLogPropertySheetPage(QVControlPanelApp* application, int formId,
                                               TabsPropertySheetWindow* sheet, const Kel::String& title) :
    PropertySheetPageForModelessWindow(formId, sheet, title),
    m_Application(application)
{
}

void QVLogPropertySheetPage::OnInitPage(GuiWindow*)
{
}
