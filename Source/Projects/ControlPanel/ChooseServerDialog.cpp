/*
 * Fills a list box with the given texts and, on OK, copies the selected row into m_SelectedIndex,
 * which stays readable after the dialog has ended.
 */
#include "Projects/ControlPanel/ChooseServerDialog.h"

#include "Gui/Controls/GuiListBox.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/ControlPanelResources.h"
#include "Projects/ControlPanel/QVDialogCommands.h"
#include "Utils/ResId.h"

ChooseServerDialog::ChooseServerDialog(GuiWindow* parent, const std::vector<Kel::String>* texts) :
    GuiDialog(ControlPanelForm::IDD_CHOOSE_SERVER_DIALOG, parent),
    m_Texts(texts),
    m_SelectedIndex(-1)
{
}

ChooseServerDialog::~ChooseServerDialog() = default;

void ChooseServerDialog::OnInitDialog()
{
    m_List.Reset(new GuiListBox(this, nullptr, ControlId(IDC_SERVERS_LISTBOX), true));
    // A null pointer counts as an empty list: no rows are added and the prompt gets 0.
    const size_t count = m_Texts ? m_Texts->size() : 0;
    for (size_t i = 0; i < count; ++i)
        m_List.Get()->AddItem((*m_Texts)[i]);
    m_List.Get()->SelectItem(0);
    SetControlText(ControlId(IDC_NUM_SERVERS_STATIC), Kel::String(ResId(AuthString::IDS_NUM_SERVERS_FOUND),
                                                                  Kel::String::FromInt(static_cast<int>(count))));
}

bool ChooseServerDialog::OnCommandId(int id)
{
    return HandleOkOrCancelCommand(*this, id, [this] {
        // The row is read before returning true lets the dialog end; Cancel leaves the starting
        // -1.
        m_SelectedIndex = m_List.Get() ? m_List.Get()->GetSelectedIndex() : -1;
        return true;
    });
}
