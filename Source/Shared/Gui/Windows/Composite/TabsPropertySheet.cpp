/*
 * Runs a modal sheet of tabbed pages. OnInitDialog works from the inside out: the largest page
 * sets the tab control's size, that sets the dialog's size, and only then is the dialog placed and
 * the start page selected. Commands go through a small route table to the OK, Cancel and tab
 * handlers, and two further ids go to the listener. Pages not yet created take no part in OK or
 * Cancel.
 */
#include "Gui/Windows/Composite/TabsPropertySheet.h"

#include "Gui/Controls/GuiPushButton.h"
#include "Gui/Controls/TabControl.h"
#include "Gui/Windows/Composite/PropertySheetListener.h"
#include "Gui/Windows/GuiScreens.h"
#include "Gui/Windows/GuiWindowPositioner.h"
#include "Gui/Windows/PropertySheetPageList.h"

#include <cstdint>

namespace {

// Room around the tab control: the layout's margins and the button row's spacing.
const int kExtraWidth = 20;
const int kExtraHeight = 50;

} // namespace

TabsPropertySheet::TabsPropertySheet(GuiWindow* parent, const Kel::String& title, PropertySheetPageList* pages,
                                     int startIndex) :
    GuiPropertySheetDialog(parent, title, pages, kFormId, startIndex),
    TabsPropertySheetBase(this),
    m_HideCancel(false)
{
}

void TabsPropertySheet::GetSheetSize(int tabsWidth, int tabsHeight, int okHeight, int& width, int& height)
{
    // Tabs of 400 x 300 with an OK button 24 high give 420 x 374.
    width = tabsWidth + kExtraWidth;
    height = tabsHeight + okHeight + kExtraHeight;
}

GuiPoint TabsPropertySheet::CentreIn(const GuiRect& area, int width, int height)
{
    // In an area from 100 to 900, a width of 420 starts at 100 + (800 - 420) / 2 = 290. A dialog
    // larger than the area gets a negative offset and overhangs both sides about equally.
    return GuiPoint(area.m_Left + (area.m_Right - area.m_Left - width) / 2,
                    area.m_Top + (area.m_Bottom - area.m_Top - height) / 2);
}

void TabsPropertySheet::OnInitDialog()
{
    SetText(GetTitle());
    int okHeight = 0;
    {
        // The button objects live only for this block; just the height is kept for the size
        // calculation.
        GuiPushButton ok(this, ControlId(kOkId));
        GuiPushButton cancel(this, ControlId(kCancelId));
        okHeight = ok.GetFrameHeight();
    }

    // A tab control made earlier is reused; a new one passes to the base's ownership in
    // SetTabControl.
    if (GetTabControlIfMade() == nullptr)
    {
        auto* tabs = new TabControl(this, kTabControlId);
        SetTabControl(tabs);
        tabs->SetCallback(this);
    }
    GuiWindowPositioner* tabsPositioner = GetTabControlIfMade()->GetPositioner();
    int pagesWidth = 0;
    int pagesHeight = 0;
    GuiPropertySheet::GetMaxPageSize(pagesWidth, pagesHeight);
    tabsPositioner->SetSize(pagesWidth, pagesHeight);
    // The minimum keeps the tab control from shrinking below the largest page.
    tabsPositioner->SetMinimumSize(pagesWidth, pagesHeight);

    // The frame is read back after sizing, because the dialog must fit what the tab control really
    // occupies, not the page size asked for.
    const GuiRect frame = tabsPositioner->GetFrameRect();
    int width = 0;
    int height = 0;
    GetSheetSize(frame.m_Right - frame.m_Left, frame.m_Bottom - frame.m_Top, okHeight, width, height);
    GetPositioner()->SetSize(width, height);
    GetPositioner()->SetMinimumSize(width, height);

    AddAllPagesAsTabs();
    // Centring uses the final width and height, so it comes after sizing.
    PlaceDialog(width, height);
    // The button is hidden only here, so SetHideCancel must be called before the form is made for
    // it to disappear.
    if (m_HideCancel)
        ShowControl(ControlId(kCancelId), false);
    // The tabs must have been added by now for the start index to name one. SelectPage is called
    // as well, so that showing the start page does not depend on a change notice from the tab
    // control.
    SetCurrentTab(GetStartIndex());
    SelectPage(GetStartIndex());
}

void TabsPropertySheet::PlaceDialog(int width, int height)
{
    GuiWindow* parent = GetParentWindow();
    GuiWindow* dialogParent = parent != nullptr ? parent->GetDialogParent() : nullptr;
    // Without parent the primary screen's own origin counts too, so a screen that does
    // not start at (0, 0) still gets the sheet in its middle.
    const GuiRect area =
        dialogParent != nullptr ? dialogParent->GetPositioner()->GetFrameRect() : GetPrimaryScreenRect();
    const GuiPoint origin = CentreIn(area, width, height);
    GetPositioner()->Move(origin.m_X, origin.m_Y);
}

void TabsPropertySheet::OnCommand(const ControlId& id)
{
    struct Route
    {
        int id;
        void (TabsPropertySheet::*handler)();
    };
    static const Route kRoutes[] = {
        {kOkId, &TabsPropertySheet::OnOk},
        {kCancelId, &TabsPropertySheet::OnCancelCommand},
        {kTabControlId, &TabsPropertySheet::OnTabCommand},
    };
    for (const Route& route : kRoutes)
    {
        // The first match ends the search, and a routed id never reaches the listener.
        if (route.id == id.GetId())
        {
            (this->*route.handler)();
            return;
        }
    }
    PropertySheetListener* listener = GetListener();
    if (listener == nullptr)
        return;
    if (id.GetId() == kListenerCommandA)
        listener->OnCommand10006(id);
    else if (id.GetId() == kListenerCommandB)
        listener->OnCommand10007(id);
}

void TabsPropertySheet::OnOk()
{
    bool accepted = true;
    PropertySheetPageList* pages = GetPages();
    // Every created page is asked, even after one refused, so each can show its fault.
    for (size_t i = 0; pages != nullptr && i < pages->GetCount(); ++i)
    {
        PropertySheetPage* page = pages->GetAt(static_cast<int64_t>(i));
        // IsCreated is tested first, so a page never shown is not asked and cannot block OK. If
        // page 0 refuses and page 2 was never created, page 1 is still asked and the dialog stays
        // open.
        if (page != nullptr && page->IsCreated() && !page->OnOK())
            accepted = false;
    }
    if (!accepted)
        return;
    // The listener hears of the acceptance while the dialog has not yet ended.
    if (PropertySheetListener* listener = GetListener())
        listener->OnSheetAccepted();
    EndDialog(true);
}

void TabsPropertySheet::OnCancelCommand()
{
    // With Cancel hidden, a cancel command that still arrives neither reaches the pages nor ends
    // the dialog.
    if (m_HideCancel)
        return;
    PropertySheetPageList* pages = GetPages();
    // Without a page list the loop is skipped and the dialog still ends.
    for (size_t i = 0; pages != nullptr && i < pages->GetCount(); ++i)
    {
        PropertySheetPage* page = pages->GetAt(static_cast<int64_t>(i));
        if (page != nullptr && page->IsCreated())
            page->OnCancel();
    }
    EndDialog(false);
}

void TabsPropertySheet::OnTabCommand()
{
    // Leads to the same SelectPage as OnTabChanged, with the index read from the tab control.
    if (TabControl* tabs = GetTabControlIfMade())
        SelectPage(tabs->GetCurrentIndex());
}

void TabsPropertySheet::SetFocus()
{
    GuiPropertySheetDialog::SetFocus();
}
