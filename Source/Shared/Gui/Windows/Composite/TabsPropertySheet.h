// TabsPropertySheet: a modal tabbed property sheet with OK and Cancel over form 5000 of
// the "GuiWindowing" resources. When its form is made it sizes the tab control to the
// largest page and itself around it, adds every page as a tab, centres itself over its
// parent (else on the primary screen) and selects the start page. OK ends it only when
// every page shown so far accepts; Cancel tells those pages and ends it. Pages and their
// list are not owned. Run it with DoModal. GUI thread only.
#pragma once

#include "Gui/Controls/TabControlCallback.h"
#include "Gui/Windows/Composite/TabsPropertySheetBase.h"
#include "Gui/Windows/GuiPropertySheetDialog.h"

class TabsPropertySheet : public GuiPropertySheetDialog, public TabControlCallback, public TabsPropertySheetBase
{
public:
    static constexpr int kFormId = 5000;
    static constexpr int kTabControlId = 3;
    static constexpr int kListenerCommandA = 10006;
    static constexpr int kListenerCommandB = 10007;

    // startIndex must name one of the pages. The parent (null allowed) and the page list
    // are not owned.
    TabsPropertySheet(GuiWindow* parent, const Kel::String& title, PropertySheetPageList* pages, int startIndex);

    // True: Cancel is hidden and its command does nothing.
    void SetHideCancel(bool hide) { m_HideCancel = hide; }

    // The dialog's size around a tab control of the given frame size and an OK button
    // of the given frame height.
    static void GetSheetSize(int tabsWidth, int tabsHeight, int okHeight, int& width, int& height);
    // The top-left corner that centres width x height in the area (halves rounded
    // toward zero).
    static GuiPoint CentreIn(const GuiRect& area, int width, int height);

    void OnInitDialog() override;
    void OnCommand(const ControlId& id) override;
    void SetFocus() override;

    void OnTabChanged(int index) override { SelectPage(index); }
    void FocusOwner() override { SetFocus(); }

private:
    void OnOk();
    void OnCancelCommand();
    void OnTabCommand();
    void PlaceDialog(int width, int height);

    bool m_HideCancel;
};
