#include "Projects/ControlPanel/QVClientsPropertySheetPage.h"

QVClientsPropertySheetPage::QVClientsPropertySheetPage(QVControlPanelApp* application, int formId,
                                                       TabsPropertySheetWindow* sheet, const Kel::String& title) :
    PropertySheetPageForModelessWindow(formId, sheet, title),
    m_Application(application)
{
}

void QVClientsPropertySheetPage::OnInitPage(GuiWindow*)
{
}
