/*
 * Switches between the pages of a list, keeping one current page and creating each page's window
 * only when it is first selected. SelectPage drives the change and calls the pages' hooks in a
 * fixed order; the queries compare positions in the list. Without a list the sheet acts as if it
 * were empty.
 */
#include "Gui/Windows/GuiPropertySheet.h"

#include "Gui/Windows/PropertySheetPageList.h"

#include <algorithm>

// No page is selected here and the start index is just stored, so the current page is null until
// SelectPage succeeds.
GuiPropertySheet::GuiPropertySheet(GuiWindow* parent, const Kel::String& title, PropertySheetPageList* pages,
                                   int startIndex) :
    m_Parent(parent),
    m_Title(title),
    m_StartIndex(startIndex),
    m_Pages(pages),
    m_CurrentPage(nullptr)
{
}

GuiPropertySheet::~GuiPropertySheet() = default;

int GuiPropertySheet::GetPageCount() const
{
    return m_Pages != nullptr ? static_cast<int>(m_Pages->GetCount()) : 0;
}

PropertySheetPage* GuiPropertySheet::GetPageAt(int index) const
{
    return m_Pages != nullptr ? m_Pages->GetAt(index) : nullptr;
}

void GuiPropertySheet::SelectPage(int index)
{
    PropertySheetPage* oldPage = m_CurrentPage;
    // Runs before the index is checked, so the old page also hears of a request that ends up
    // changing nothing.
    if (oldPage != nullptr)
        oldPage->OnBeforePageChange(index);
    if (GetPageCount() == 0)
        return;
    PropertySheetPage* newPage = GetPageAt(index);
    // An index outside the list names no page: the current one stays.
    if (newPage == nullptr || newPage == oldPage)
        return;
    // Changed before the hooks below, so a page that asks for the current page while being
    // deactivated already gets the new one.
    m_CurrentPage = newPage;
    if (oldPage != nullptr)
    {
        oldPage->OnPageDeactivated();
        oldPage->Hide();
    }
    if (!newPage->IsCreated())
    {
        // Used when there is no container. An origin of (10, 20) and a rectangle from (5, 5) to
        // (305, 205) put the page at (15, 25), 300 wide and 200 high.
        const GuiPoint origin = GetPageOrigin();
        if (GuiWindow* container = GetPageContainer())
            newPage->ShowIn(container);
        else
            newPage->CreateAt(origin.m_X + m_PageRect.m_Left, origin.m_Y + m_PageRect.m_Top,
                              m_PageRect.m_Right - m_PageRect.m_Left, m_PageRect.m_Bottom - m_PageRect.m_Top);
        newPage->SetCreated(true);
        newPage->Raise();
    }
    // Activation comes before the page is visible, so it can prepare its content; OnPageShown
    // follows once Show has been called.
    newPage->OnPageActivated();
    newPage->Show();
    newPage->OnPageShown();
}

int GuiPropertySheet::GetCurrentIndex()
{
    if (m_CurrentPage == nullptr || m_Pages == nullptr)
        return -1;
    return static_cast<int>(m_Pages->IndexOf(m_CurrentPage));
}

PropertySheetPage* GuiPropertySheet::GetCurrentPage()
{
    return m_CurrentPage;
}

bool GuiPropertySheet::IsCurrentPage(PropertySheetPage* page)
{
    if (page == nullptr || m_Pages == nullptr)
        return false;
    // A page outside the list is never current, also while no page is.
    const int64_t index = m_Pages->IndexOf(page);
    return index >= 0 && index == GetCurrentIndex();
}

void GuiPropertySheet::GetMaxPageSize(int& width, int& height)
{
    width = 0;
    height = 0;
    for (int i = 0; i < GetPageCount(); ++i)
    {
        PropertySheetPage* page = GetPageAt(i);
        if (page == nullptr)
            continue;
        int pageWidth = 0;
        int pageHeight = 0;
        page->GetPreferredSize(pageWidth, pageHeight);
        // Width and height are maximised separately: pages of 300 by 100 and 200 by 250 give 300
        // by 250, which fits both.
        width = std::max(width, pageWidth);
        height = std::max(height, pageHeight);
    }
}

bool GuiPropertySheet::AppendPage(PropertySheetPage* page)
{
    if (page == nullptr || m_Pages == nullptr)
        return false;
    m_Pages->Append(page);
    return true;
}
