#include "Projects/ControlPanel/QVStatusPropertySheetPage.h"

QVStatusPropertySheetPage::QVStatusPropertySheetPage(QVControlPanelApp* application, int formId,
                                                     TabsPropertySheetWindow* sheet, const Kel::String& title,
                                                     QVServerState* serverState) :
    PropertySheetPageForModelessWindow(formId, sheet, title),
    m_Application(application),
    m_ServerState(serverState)
{
}

void QVStatusPropertySheetPage::OnInitPage(GuiWindow*)
{
}
