// TabsPropertySheetBase: what the tabbed sheets share: the tab control that shows the
// sheet's pages as tabs (owned, made once the sheet's form exists) and the listener.
// GUI thread only.
#pragma once

#include "Gui/Drawing/GuiRect.h"
#include "Utils/TOwnedPtr.h"

class GuiPropertySheet;
class PropertySheetListener;
class TabControl;

class TabsPropertySheetBase
{
public:
    // sheet: the object itself seen as sheet; it outlives this part.
    explicit TabsPropertySheetBase(GuiPropertySheet* sheet);
    virtual ~TabsPropertySheetBase();
    TabsPropertySheetBase(const TabsPropertySheetBase&) = delete;
    TabsPropertySheetBase& operator=(const TabsPropertySheetBase&) = delete;

    // With a tab control: its current tab (an index outside the tabs changes nothing);
    // without: becomes the start index the sheet selects once its tabs exist.
    virtual void SetCurrentTab(int index);
    // Not owned; null: none.
    virtual void SetListener(PropertySheetListener* listener) { m_Listener = listener; }
    // Every page of the sheet's list, in order, as a tab.
    virtual void AddAllPagesAsTabs();
    // (0, 0) without tab control.
    virtual GuiPoint GetTabControlPosition();

    // Null until made.
    TabControl* GetTabControlIfMade() const { return m_TabControl.Get(); }

protected:
    // Takes ownership; the sheet's own callback is set by the caller.
    void SetTabControl(TabControl* control) { m_TabControl.Reset(control); }
    PropertySheetListener* GetListener() const { return m_Listener; }
    GuiPropertySheet* GetSheet() const { return m_Sheet; }

private:
    GuiPropertySheet* m_Sheet;
    TOwnedPtr<TabControl> m_TabControl;
    PropertySheetListener* m_Listener;
};
