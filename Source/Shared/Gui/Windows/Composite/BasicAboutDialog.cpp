/*
 * Fills the about form from the application's info and version numbers when the form is made, and
 * ends the dialog on OK.
 */
#include "Gui/Windows/Composite/BasicAboutDialog.h"

#include "Gui/GuiServices/GuiApplication.h"
#include "Gui/Windows/GuiWindowingModule.h"
#include "Utils/ResId.h"

BasicAboutDialog::BasicAboutDialog(GuiApplication* application, GuiWindow* parent) :
    GuiDialog(kFormId, parent),
    m_Application(application)
{
}

void BasicAboutDialog::OnInitDialog()
{
    // Without an application both names stay empty, but the version line is still shown.
    const GuiApplicationInfo* info = m_Application != nullptr ? &m_Application->GetInfo() : nullptr;
    SetText(Kel::String(ResId(GuiWindowingString::IDS_ABOUTTEXT),
                        info != nullptr ? info->m_ShortProductName : Kel::String()));

    int numbers[4] = {0, 0, 0, 0};
    GuiApplication::GetBundleVersionNumbers(numbers[0], numbers[1], numbers[2], numbers[3]);
    if (numbers[0] == 0 && numbers[1] == 0 && numbers[2] == 0 && numbers[3] == 0)
        GuiApplication::GetDefaultVersionNumbers(numbers[0], numbers[1], numbers[2], numbers[3]);
    Kel::String text = info != nullptr ? info->m_ProductName : Kel::String();
    text += L"\n";
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
            text += L".";
        text += Kel::String::FromInt(numbers[i]);
    }
    SetControlText(ControlId(kTextId), text);
}

void BasicAboutDialog::OnCommand(const ControlId& id)
{
    if (!id.IsNamed() && id.GetId() == kOkId)
        EndDialog(true);
}
