// QVClientsPropertySheetPage: the "Clients" tab: the connected clients, their messages
// and closing them. A page of the main window's sheet over form 2005.
#pragma once

#include "Gui/Windows/Composite/PropertySheetPageForModelessWindow.h"
#include "Projects/ControlPanel/QVServerState.h"

class QVControlPanelApp;

class QVClientsPropertySheetPage : public PropertySheetPageForModelessWindow, public QVServerStateChangedCallback
{
public:
    // The application and the sheet are not owned and outlive the page.
    QVClientsPropertySheetPage(QVControlPanelApp* application, int formId, TabsPropertySheetWindow* sheet,
                               const Kel::String& title);

    void OnInitPage(GuiWindow* sheetWindow) override;

protected:
    QVControlPanelApp* m_Application;
};
