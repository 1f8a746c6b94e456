// QVLogPropertySheetPage: the "Log" tab: the server's log, its comments and saving it.
// A page of the main window's sheet over form 2006.
#pragma once

#include "Gui/Windows/Composite/PropertySheetPageForModelessWindow.h"
#include "Projects/ControlPanel/QVServerState.h"

class QVControlPanelApp;

class QVLogPropertySheetPage : public PropertySheetPageForModelessWindow, public QVServerStateChangedCallback
{
public:
    // The application and the sheet are not owned and outlive the page.
    QVLogPropertySheetPage(QVControlPanelApp* application, int formId, TabsPropertySheetWindow* sheet,
                           const Kel::String& title);

    void OnInitPage(GuiWindow* sheetWindow) override;

protected:
    QVControlPanelApp* m_Application;
};
