// GuiPropertySheet: the toolkit-neutral page switcher of a property sheet: the page list
// (not owned: its creator owns it and the pages), the current page, the order in which
// pages hear of a switch, and the creation of a page the first time it is shown. The
// sheets that are windows mix it with a dialog: GuiPropertySheetWindow (embedded) and
// GuiPropertySheetDialog. GUI thread only.
#pragma once

#include "Gui/Drawing/GuiRect.h"
#include "Utils/KelString.h"

class GuiWindow;
class PropertySheetPage;
class PropertySheetPageList;

class GuiPropertySheet
{
public:
    // The parent and the list (null allowed: no pages) are not owned. No page is current
    // and the page rectangle is all zeros until changed.
    GuiPropertySheet(GuiWindow* parent, const Kel::String& title, PropertySheetPageList* pages, int startIndex);
    virtual ~GuiPropertySheet();
    GuiPropertySheet(const GuiPropertySheet&) = delete;
    GuiPropertySheet& operator=(const GuiPropertySheet&) = delete;

    // Switches to the page at the index: the current page hears OnBeforePageChange
    // first, whatever the index; then nothing more happens for an empty list, the
    // current page's index, or an index outside the list. Otherwise the old page is
    // deactivated and hidden, the new one created and placed the first time (in the
    // page container, else at the page rectangle), then activated, shown and told so.
    virtual void SelectPage(int index);
    // A concrete sheet's dialog part calls it when its form is made.
    virtual void OnInitDialog() {}
    // -1 without current page.
    virtual int GetCurrentIndex();
    // Null before the first selection.
    virtual PropertySheetPage* GetCurrentPage();
    // False for null and for a page outside the list.
    virtual bool IsCurrentPage(PropertySheetPage* page);
    // The largest preferred width and the largest preferred height over all pages,
    // each taken separately; 0 x 0 without pages. Null entries are skipped.
    virtual void GetMaxPageSize(int& width, int& height);
    virtual GuiPoint GetPageOrigin() { return GuiPoint(0, 0); }
    // The window that is the pages' parent.
    virtual GuiWindow* GetPageParent() = 0;
    // Where pages are embedded; null places them at the page rectangle instead.
    virtual GuiWindow* GetPageContainer() { return nullptr; }

    // False for null; else appends the page to the list.
    bool AppendPage(PropertySheetPage* page);

    GuiWindow* GetSheetParent() const { return m_Parent; }
    const Kel::String& GetTitle() const { return m_Title; }
    int GetStartIndex() const { return m_StartIndex; }
    void SetStartIndex(int index) { m_StartIndex = index; }
    PropertySheetPageList* GetPages() const { return m_Pages; }
    const GuiRect& GetPageRect() const { return m_PageRect; }

private:
    int GetPageCount() const;
    PropertySheetPage* GetPageAt(int index) const;

    GuiWindow* m_Parent;
    Kel::String m_Title;
    int m_StartIndex;
    PropertySheetPageList* m_Pages;
    PropertySheetPage* m_CurrentPage;
    GuiRect m_PageRect;
};
