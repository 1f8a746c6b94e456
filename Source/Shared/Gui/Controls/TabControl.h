// TabControl: a control over a QTabWidget that shows one property-sheet page per tab and
// tells its callback when another tab becomes current. The tab widget is looked up at
// every call: a control over another widget class, or whose widget is gone, has no
// tabs (-1 and 0), adds none and reports nothing. The pages are not owned: they belong
// to their sheet's page list; their widgets become children of the tab widget's stack.
// GUI thread only.
#pragma once

#include "Gui/Controls/GuiControlWindow.h"
#include "Utils/TOwnedPtr.h"

class PropertySheetPage;
class QTabWidget;
class TabControlCallback;
class TabControlImp;

class TabControl : public GuiControlWindow
{
public:
    // The form's tab widget with the id; the tabs the form designed are removed (their
    // pages stay the tab widget's children).
    TabControl(GuiWindow* parent, int controlId);
    // The same, keeping the designed tabs when keepExistingTabs is true.
    TabControl(GuiWindow* parent, const ControlId& id, bool keepExistingTabs);
    // A new, empty tab widget in the parent's widget at (x, y), width x height, owned.
    TabControl(GuiWindow* parent, int controlId, int x, int y, int width, int height);
    ~TabControl() override;

    // Not owned; null: no one hears the changes.
    void SetCallback(TabControlCallback* callback) { m_Callback = callback; }

    // Makes the page's form once (its ShowModeless), then adds its widget as a tab
    // titled with the page's title. A null page, a page without form or a control
    // without tab widget adds no tab.
    void AddPage(PropertySheetPage* page);
    // An index outside the tabs changes nothing.
    void SetCurrentIndex(int index);
    // -1 without tab widget or without tabs.
    int GetCurrentIndex();
    // 0 without tab widget.
    int GetTabCount();
    // Takes the tab out (its page widget is not deleted); an index outside the tabs
    // changes nothing.
    void RemoveTab(int index);

    // From the signal target: the callback's OnTabChanged, when one is set.
    void OnTabChanged(int index);

    // Null without widget or for a widget of another class.
    QTabWidget* GetQTabWidget();

private:
    TabControlCallback* m_Callback;
    TOwnedPtr<TabControlImp> m_Imp;
};
