/*
 * Wraps a QTabWidget, either one belonging to the parent's form or one made here, as a framework
 * control. Each operation looks the widget up again through GetQTabWidget and does nothing, or
 * returns a neutral value, when there is none. Tab changes handed to OnTabChanged go on to the
 * callback, which is null after construction.
 */
#include "Gui/Controls/TabControl.h"

#include "Gui/Controls/CodeMadeWidget.h"
#include "Gui/Controls/TabControlCallback.h"
#include "Gui/Controls/TabControlImp.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/PropertySheetPage.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QTabWidget>

TabControl::TabControl(GuiWindow* parent, int controlId) :
    GuiControlWindow(parent, ControlId(controlId)),
    m_Callback(nullptr),
    m_Imp(new TabControlImp(this, false))
{
}

TabControl::TabControl(GuiWindow* parent, const ControlId& id, bool keepExistingTabs) :
    GuiControlWindow(parent, id),
    m_Callback(nullptr),
    m_Imp(new TabControlImp(this, keepExistingTabs))
{
}

TabControl::TabControl(GuiWindow* parent, int controlId, int x, int y, int width, int height) :
    GuiControlWindow(parent, MakeControlWidget<QTabWidget>(parent, x, y, width, height), ControlId(controlId)),
    m_Callback(nullptr)
{
    // This constructor made the widget itself, so the control is told to own it; the other two
    // leave that setting alone.
    SetOwnsWidget(true);
    m_Imp.Reset(new TabControlImp(this, true));
}

// The implementation part, and with it the signal target, goes before the control base.
TabControl::~TabControl() = default;

QTabWidget* TabControl::GetQTabWidget()
{
    return qobject_cast<QTabWidget*>(GetQWidget(this));
}

void TabControl::AddPage(PropertySheetPage* page)
{
    if (page == nullptr)
        return;
    page->ShowModeless();
    QTabWidget* tabs = GetQTabWidget();
    QWidget* pageWidget = GetQWidget(page);
    if (tabs == nullptr || pageWidget == nullptr)
        return;
    // QTabWidget reparents the page's widget. The title is read once, so a later change of the
    // page's title does not reach the tab.
    tabs->addTab(pageWidget, ToQString(page->GetTitle()));
}

void TabControl::SetCurrentIndex(int index)
{
    QTabWidget* tabs = GetQTabWidget();
    // With three tabs, 0 to 2 pass; other indexes leave the current tab as it is.
    if (tabs == nullptr || index < 0 || index >= tabs->count())
        return;
    tabs->setCurrentIndex(index);
}

int TabControl::GetCurrentIndex()
{
    QTabWidget* tabs = GetQTabWidget();
    // Qt also gives -1 for a widget without tabs, so callers cannot tell that from a missing
    // widget.
    return tabs != nullptr ? tabs->currentIndex() : -1;
}

int TabControl::GetTabCount()
{
    QTabWidget* tabs = GetQTabWidget();
    return tabs != nullptr ? tabs->count() : 0;
}

void TabControl::RemoveTab(int index)
{
    QTabWidget* tabs = GetQTabWidget();
    if (tabs == nullptr || index < 0 || index >= tabs->count())
        return;
    // Qt takes the page out of the tabs but does not delete its widget.
    tabs->removeTab(index);
}

void TabControl::OnTabChanged(int index)
{
    if (m_Callback != nullptr)
        m_Callback->OnTabChanged(index);
}
