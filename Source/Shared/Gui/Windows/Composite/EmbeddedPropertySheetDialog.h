// EmbeddedPropertySheetDialog: a dialog that owns its pages and shows them on the tab
// widget (control id 3) of its own form. A tab the user brings to the front simply
// shows its page; the pages hear no switch notices. Its commands go to OnSheetCommand.
// GUI thread only.
#pragma once

#include "Gui/Controls/TabControlCallback.h"
#include "Gui/Windows/GuiPropertySheetDialog.h"
#include "Gui/Windows/PropertySheetPageList.h"
#include "Utils/TOwnedPtr.h"

class TabControl;

class EmbeddedPropertySheetDialog : public GuiPropertySheetDialog, public TabControlCallback
{
public:
    static constexpr int kTabControlId = 3;

    // The parent (null allowed) is not owned. Empty title, start index 0.
    EmbeddedPropertySheetDialog(GuiWindow* parent, int resourceId);
    ~EmbeddedPropertySheetDialog() override;

    // Null: false. Otherwise the page (now owned) is appended and added as a tab; the
    // tab control is made at the first page added once the form exists (before that
    // pages are only appended). True.
    bool AddPage(PropertySheetPage* page);
    // Null until made.
    TabControl* GetTabControl() const { return m_TabControl.Get(); }

    // Only the tab control's current tab; nothing before it exists.
    void SelectPage(int index) override;
    void OnInitDialog() override {}
    // The tab control's position; (0, 0) without one.
    GuiPoint GetPageOrigin() override;
    // OnSheetCommand with the command's id, 0, 0.
    void OnCommand(const ControlId& id) override;
    // False: not handled.
    virtual bool OnSheetCommand(int /*id*/, int /*a*/, int /*b*/) { return false; }
    void SetFocus() override;

    void OnTabChanged(int index) override { SelectPage(index); }
    void FocusOwner() override { SetFocus(); }

private:
    PropertySheetPageList m_OwnPages;
    TOwnedPtr<TabControl> m_TabControl;
};
