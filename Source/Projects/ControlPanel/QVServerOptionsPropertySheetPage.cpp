#include "Projects/ControlPanel/QVServerOptionsPropertySheetPage.h"

QVServerOptionsPropertySheetPage::QVServerOptionsPropertySheetPage(QVControlPanelApp* application, int formId,
                                                                   TabsPropertySheetWindow* sheet,
                                                                   const Kel::String& title) :
    PropertySheetPageForModelessWindow(formId, sheet, title),
    m_Application(application)
{
}

void QVServerOptionsPropertySheetPage::OnInitPage(GuiWindow*)
{
}
