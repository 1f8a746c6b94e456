/*
 * Ties a modeless property sheet to a tab control: each added page goes into the sheet's list and
 * onto a tab, and tab changes come back through the callback as page selections. The control is
 * made lazily, so initialising, adding a page or sizing can each be the first to create it.
 */
#include "Gui/Windows/Composite/TabsPropertySheetWindow.h"

#include "Gui/Controls/TabControl.h"
#include "Gui/Windows/Composite/PropertySheetPageForModelessWindow.h"
#include "Gui/Windows/GuiWindowPositioner.h"

TabsPropertySheetWindow::TabsPropertySheetWindow(GuiWindow* parent, int resourceId, const Kel::String& title,
                                                 PropertySheetPageList* pages, int startIndex) :
    GuiPropertySheetWindow(parent, title, pages, resourceId, startIndex),
    TabsPropertySheetBase(this)
{
}

TabControl* TabsPropertySheetWindow::GetTabControl()
{
    if (GetTabControlIfMade() == nullptr)
    {
        auto* tabs = new TabControl(this, kTabControlId);
        SetTabControl(tabs);
        tabs->SetCallback(this);
    }
    return GetTabControlIfMade();
}

bool TabsPropertySheetWindow::AddPage(PropertySheetPageForModelessWindow* page)
{
    if (page == nullptr)
        return true;
    AppendPage(page);
    GetTabControl()->AddPage(page);
    return true;
}

void TabsPropertySheetWindow::OnInitDialog()
{
    GetTabControl();
    Enable(true);
}

void TabsPropertySheetWindow::GetMaxPageSize(int& width, int& height)
{
    // The base version measures the pages alone. The frame is read only after SetSize, because it
    // follows from that size.
    GuiPropertySheet::GetMaxPageSize(width, height);
    TabControl* tabs = GetTabControl();
    tabs->GetPositioner()->SetSize(width, height);
    const GuiRect frame = tabs->GetPositioner()->GetFrameRect();
    width = frame.m_Right - frame.m_Left;
    height = frame.m_Bottom - frame.m_Top;
}

void TabsPropertySheetWindow::Show()
{
    int width = 0;
    int height = 0;
    // Called for its side effect of sizing the tab control; the two results are dropped.
    GetMaxPageSize(width, height);
    SetCurrentTab(0);
    SelectPage(0);
    GuiPropertySheetWindow::Show();
}
