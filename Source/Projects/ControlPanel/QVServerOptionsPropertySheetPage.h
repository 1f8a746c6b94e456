// QVServerOptionsPropertySheetPage: the "Server Options" tab: the server's verbosity,
// time-out, port, teacher password and test clients. A page of the main window's sheet
// over form 2003.
#pragma once

#include "Gui/Windows/Composite/PropertySheetPageForModelessWindow.h"
#include "Projects/ControlPanel/QVServerState.h"

class QVControlPanelApp;

class QVServerOptionsPropertySheetPage : public PropertySheetPageForModelessWindow, public QVServerStateChangedCallback
{
public:
    // The application and the sheet are not owned and outlive the page.
    QVServerOptionsPropertySheetPage(QVControlPanelApp* application, int formId, TabsPropertySheetWindow* sheet,
                                     const Kel::String& title);

    void OnInitPage(GuiWindow* sheetWindow) override;

protected:
    QVControlPanelApp* m_Application;
};
