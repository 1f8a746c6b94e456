#include "Projects/ControlPanel/QVAccessControlPropertySheetPage.h"

QVAccessControlPropertySheetPage::QVAccessControlPropertySheetPage(QVControlPanelApp* application, int formId,
                                                                   TabsPropertySheetWindow* sheet,
                                                                   const Kel::String& title) :
    PropertySheetPageForModelessWindow(formId, sheet, title),
    m_Application(application)
{
}

void QVAccessControlPropertySheetPage::OnInitPage(GuiWindow*)
{
}
