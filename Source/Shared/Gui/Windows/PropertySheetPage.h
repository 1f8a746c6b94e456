// PropertySheetPage: one page of a property sheet, an embedded dialog built from its own
// form and shown inside the sheet's window (the sheet's GetPageParent is its parent).
// The sheet tells it about switches through the virtual operations below, in the order
// GuiPropertySheet::SelectPage gives; every base body does nothing (or answers true
// or 0). A page is created (its form made) the first time the sheet shows it. GUI
// thread only.
#pragma once

#include "Gui/Windows/EmbeddableDialog.h"

class GuiPropertySheet;

class PropertySheetPage : public EmbeddableDialog
{
public:
    // The sheet (null allowed: no parent) is not owned.
    PropertySheetPage(int resourceId, GuiPropertySheet* sheet, const Kel::String& title);
    PropertySheetPage(const ResId& resId, GuiPropertySheet* sheet, const Kel::String& title);

    // The page's controls are made by its own code, not here.
    void OnInitDialog() override {}
    // A page never takes the focus as a whole.
    void SetFocus() override {}

    // Just became current, before it is shown.
    virtual void OnPageActivated() {}
    // Stops being current, before it is hidden; the answer cannot keep the page.
    virtual bool OnPageDeactivated() { return true; }
    // A modal tabbed sheet ends with OK only when every created page answers true.
    virtual bool OnOK() { return true; }
    // Before a modal tabbed sheet ends with Cancel.
    virtual void OnCancel() {}
    virtual bool Reserved139() { return true; }
    virtual void Reserved140() {}
    virtual void Reserved141() {}
    // The last step of a switch, once the page is visible.
    virtual void OnPageShown() {}
    // At the start of every SelectPage while this page is current, whatever the index.
    virtual void OnBeforePageChange(int /*newIndex*/) {}
    virtual void Reserved144() {}
    virtual void Reserved145() {}
    virtual int Reserved146() { return 0; }

    const ResId& GetResource() const { return m_Resource; }
    const Kel::String& GetTitle() const { return m_Title; }
    GuiPropertySheet* GetSheet() const { return m_Sheet; }
    // Set by SelectPage when it first creates and places the page.
    bool IsCreated() const { return m_Created; }
    void SetCreated(bool created) { m_Created = created; }

    // Embedded in the container (it becomes the host).
    void ShowIn(GuiWindow* container);
    // Built in its host if needed, then placed at (x, y) in the host's contents
    // rectangle, and sized only when width and height are both at least 1.
    void CreateAt(int x, int y, int width, int height);

private:
    ResId m_Resource;
    Kel::String m_Title;
    bool m_Created;
    GuiPropertySheet* m_Sheet;
};
