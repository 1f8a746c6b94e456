// ChooseServerDialog: the "Choose Quorvis" dialog (form 24185 of the "Auth" module) that
// lists the servers Find discovered, first row selected, under a prompt with their
// number. Run with DoModal; GetSelectedIndex then names the row chosen with OK. GUI
// thread only.
#pragma once

#include "Gui/Windows/GuiDialog.h"
#include "Utils/KelString.h"
#include "Utils/TOwnedPtr.h"

#include <vector>

class GuiListBox;

class ChooseServerDialog : public GuiDialog
{
public:
    enum : int
    {
        IDC_NUM_SERVERS_STATIC = 1016,
        IDC_SERVERS_LISTBOX = 1017,
    };

    // Neither is owned; the texts must outlive the dialog. They show as plain text.
    ChooseServerDialog(GuiWindow* parent, const std::vector<Kel::String>* texts);
    ~ChooseServerDialog() override;

    // The row selected when OK ended the dialog; -1 before that, after Cancel, or when
    // no row was selected.
    int GetSelectedIndex() const { return m_SelectedIndex; }

    void OnInitDialog() override;
    bool OnCommandId(int id) override;

private:
    const std::vector<Kel::String>* m_Texts;
    int m_SelectedIndex;
    TOwnedPtr<GuiListBox> m_List;
};
