// PropertySheetPageForModelessWindow: a page of a TabsPropertySheetWindow. Its controls
// are made in OnInitPage when its form is made; the sheet's window is the parent its
// dialogs, file dialogs and message boxes use. GUI thread only.
#pragma once

#include "Gui/Windows/PropertySheetPage.h"

class TabsPropertySheetWindow;

class PropertySheetPageForModelessWindow : public PropertySheetPage
{
public:
    // The sheet (null allowed: no parent) is not owned.
    PropertySheetPageForModelessWindow(int resourceId, TabsPropertySheetWindow* sheet, const Kel::String& title);

    // The page makes its control objects here; sheetWindow is GetSheetWindow.
    virtual void OnInitPage(GuiWindow* sheetWindow) = 0;
    // The sheet's window; null without sheet.
    virtual GuiWindow* GetSheetWindow();

    // Runs OnInitPage.
    void OnInitDialog() override;

private:
    TabsPropertySheetWindow* m_SheetWindow;
};
