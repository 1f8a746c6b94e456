// GuiPropertySheetWindow: an embeddable, modeless property sheet: the page switcher
// mixed with an embedded dialog over the sheet's own form, which is the pages' parent.
// The tabbed sheets derive from it. GUI thread only.
#pragma once

#include "Gui/Windows/EmbeddableDialog.h"
#include "Gui/Windows/GuiPropertySheet.h"

class GuiPropertySheetWindow : public GuiPropertySheet, public EmbeddableDialog
{
public:
    // The parent and the page list are not owned.
    GuiPropertySheetWindow(GuiWindow* parent, const Kel::String& title, PropertySheetPageList* pages, int resourceId,
                           int startIndex);

    // The sheet's and the dialog's OnInitDialog at once: nothing here.
    void OnInitDialog() override {}
    // Its own dialog part.
    GuiWindow* GetPageParent() override { return this; }
    // No command is handled here.
    bool OnCommandId(int) override { return false; }
};
