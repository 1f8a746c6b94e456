/*
 * Holds the tab control and listener for a tabbed sheet and reaches the pages through the sheet
 * pointer. The tab control may be absent, and each method here allows for that.
 */
#include "Gui/Windows/Composite/TabsPropertySheetBase.h"

#include "Gui/Controls/TabControl.h"
#include "Gui/Windows/GuiPropertySheet.h"
#include "Gui/Windows/GuiWindowPositioner.h"
#include "Gui/Windows/PropertySheetPageList.h"

#include <cstdint>

TabsPropertySheetBase::TabsPropertySheetBase(GuiPropertySheet* sheet) : m_Sheet(sheet), m_Listener(nullptr)
{
}

// Defined here, where TabControl is complete, because the owned pointer has to delete it.
TabsPropertySheetBase::~TabsPropertySheetBase() = default;

void TabsPropertySheetBase::SetCurrentTab(int index)
{
    if (TabControl* tabs = m_TabControl.Get())
        tabs->SetCurrentIndex(index);
    else
        m_Sheet->SetStartIndex(index);
}

void TabsPropertySheetBase::AddAllPagesAsTabs()
{
    TabControl* tabs = m_TabControl.Get();
    PropertySheetPageList* pages = m_Sheet->GetPages();
    // Calling this before SetTabControl adds nothing.
    if (tabs == nullptr || pages == nullptr)
        return;
    // Tabs follow the list's order, so that a page's index can also serve as its tab's index.
    for (size_t i = 0; i < pages->GetCount(); ++i)
        tabs->AddPage(pages->GetAt(static_cast<int64_t>(i)));
}

GuiPoint TabsPropertySheetBase::GetTabControlPosition()
{
    int x = 0;
    int y = 0;
    if (TabControl* tabs = m_TabControl.Get())
        tabs->GetPositioner()->GetPosition(x, y);
    return GuiPoint(x, y);
}
