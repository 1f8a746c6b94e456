// QVStatusPropertySheetPage: the "Status" tab: the managed server's address and state,
// and starting and stopping it. A page of the main window's sheet over form 2002.
#pragma once

#include "Gui/Windows/Composite/PropertySheetPageForModelessWindow.h"

class QVControlPanelApp;
class QVServerState;

class QVStatusPropertySheetPage : public PropertySheetPageForModelessWindow
{
public:
    // The application and the sheet are not owned and outlive the page. The server state is the
    // main window's, told of the running and stopped edges this page reads; not owned.
    QVStatusPropertySheetPage(QVControlPanelApp* application, int formId, TabsPropertySheetWindow* sheet,
                              const Kel::String& title, QVServerState* serverState);

    void OnInitPage(GuiWindow* sheetWindow) override;

protected:
    QVControlPanelApp* m_Application;
    QVServerState* m_ServerState;
};
