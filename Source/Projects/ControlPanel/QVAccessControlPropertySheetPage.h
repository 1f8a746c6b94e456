// QVAccessControlPropertySheetPage: the "Access Control" tab: the server's client and
// manager access lists. A page of the main window's sheet over form 2004.
#pragma once

#include "Gui/Windows/Composite/PropertySheetPageForModelessWindow.h"
#include "Projects/ControlPanel/QVServerState.h"

class QVControlPanelApp;

class QVAccessControlPropertySheetPage : public PropertySheetPageForModelessWindow, public QVServerStateChangedCallback
{
public:
    // The application and the sheet are not owned and outlive the page.
    QVAccessControlPropertySheetPage(QVControlPanelApp* application, int formId, TabsPropertySheetWindow* sheet,
                                     const Kel::String& title);

    void OnInitPage(GuiWindow* sheetWindow) override;

protected:
    QVControlPanelApp* m_Application;
};
