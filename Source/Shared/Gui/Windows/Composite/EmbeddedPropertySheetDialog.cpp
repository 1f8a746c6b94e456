#include "Gui/Windows/Composite/EmbeddedPropertySheetDialog.h"

#include "Gui/Controls/TabControl.h"
#include "Gui/Windows/GuiWindowPositioner.h"

// The base only keeps the list's address; the list is made right after it.
EmbeddedPropertySheetDialog::EmbeddedPropertySheetDialog(GuiWindow* parent, int resourceId) :
    GuiPropertySheetDialog(parent, resourceId, &m_OwnPages)
{
}

// The tab control goes first, then the pages with their list, then the dialog.
EmbeddedPropertySheetDialog::~EmbeddedPropertySheetDialog()
{
    m_TabControl.Reset(nullptr);
}

bool EmbeddedPropertySheetDialog::AddPage(PropertySheetPage* page)
{
    if (!AppendPage(page))
        return false;
    if (m_TabControl.Get() == nullptr && GetWidget().Get() != nullptr)
    {
        m_TabControl.Reset(new TabControl(this, kTabControlId));
        m_TabControl.Get()->SetCallback(this);
    }
    if (TabControl* tabs = m_TabControl.Get())
        tabs->AddPage(page);
    return true;
}

void EmbeddedPropertySheetDialog::SelectPage(int index)
{
    if (TabControl* tabs = m_TabControl.Get())
        tabs->SetCurrentIndex(index);
}

GuiPoint EmbeddedPropertySheetDialog::GetPageOrigin()
{
    int x = 0;
    int y = 0;
    if (TabControl* tabs = m_TabControl.Get())
        tabs->GetPositioner()->GetPosition(x, y);
    return GuiPoint(x, y);
}

void EmbeddedPropertySheetDialog::OnCommand(const ControlId& id)
{
    OnSheetCommand(id.GetId(), 0, 0);
}

void EmbeddedPropertySheetDialog::SetFocus()
{
    GuiPropertySheetDialog::SetFocus();
}
