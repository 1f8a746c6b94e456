// GuiPropertySheetDialog: a property sheet that is a dialog: the page switcher mixed
// with a GuiDialog over the sheet's own form, which is the pages' parent. GUI thread only.
#pragma once

#include "Gui/Windows/GuiDialog.h"
#include "Gui/Windows/GuiPropertySheet.h"

class GuiPropertySheetDialog : public GuiPropertySheet, public GuiDialog
{
public:
    // Empty title, start index 0. The parent and the page list are not owned.
    GuiPropertySheetDialog(GuiWindow* parent, int resourceId, PropertySheetPageList* pages);
    GuiPropertySheetDialog(GuiWindow* parent, const Kel::String& title, PropertySheetPageList* pages, int resourceId,
                           int startIndex);

    // The sheet's and the dialog's OnInitDialog at once: nothing here.
    void OnInitDialog() override {}
    // Its own dialog part.
    GuiWindow* GetPageParent() override { return this; }
    // No command is handled here.
    bool OnCommandId(int) override { return false; }
};
