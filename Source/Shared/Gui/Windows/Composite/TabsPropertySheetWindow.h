// TabsPropertySheetWindow: a modeless tabbed property sheet embedded in another window
// (a main window's pages). Its form holds a tab widget with control id 3; each page
// added becomes a tab, and the tab the user brings to the front selects its page. The
// first page added to the empty tab widget becomes current and is selected at once.
// Pages and their list are not owned. GUI thread only.
#pragma once

#include "Gui/Controls/TabControlCallback.h"
#include "Gui/Windows/Composite/TabsPropertySheetBase.h"
#include "Gui/Windows/GuiPropertySheetWindow.h"

class PropertySheetPageForModelessWindow;

class TabsPropertySheetWindow : public GuiPropertySheetWindow, public TabControlCallback, public TabsPropertySheetBase
{
public:
    static constexpr int kTabControlId = 3;

    // The parent and the page list (null allowed: no pages) are not owned.
    TabsPropertySheetWindow(GuiWindow* parent, int resourceId, const Kel::String& title, PropertySheetPageList* pages,
                            int startIndex);

    // The tab control over the form's tab widget, made on first use with this sheet as
    // its callback. Before the form exists the control has no tab widget.
    TabControl* GetTabControl();
    // Null: true, nothing added. Else appended to the list and added as a tab; true.
    bool AddPage(PropertySheetPageForModelessWindow* page);

    // The dialog part's too: makes the tab control, enables the window.
    void OnInitDialog() override;
    // The largest page size given to the tab control; answers the tab control's frame
    // size (0 x 0 without tab widget).
    void GetMaxPageSize(int& width, int& height) override;
    // Sizes the tab control, selects the first tab and page, shows the window.
    void Show() override;
    // The sheet never takes the focus as a whole.
    void SetFocus() override {}

    void OnTabChanged(int index) override { SelectPage(index); }
    void FocusOwner() override { SetFocus(); }
};
