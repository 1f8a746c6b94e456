// BasicAboutDialog: the application's about dialog (form 941 of the "GuiWindowing"
// resources), titled "About" and the short product name, showing the product name and,
// on the line below, the bundle's version as major.minor.revision.build (the default
// numbers when the bundle gives none). OK ends it. Run it with DoModal. GUI thread only.
#pragma once

#include "Gui/Windows/GuiDialog.h"
#include "Gui/Windows/GuiIcon.h"

class GuiApplication;

class BasicAboutDialog : public GuiDialog
{
public:
    static constexpr int kFormId = 941;
    static constexpr int kTextId = 1262;

    // Neither the application nor the parent (null allowed) is owned.
    BasicAboutDialog(GuiApplication* application, GuiWindow* parent);

    void OnInitDialog() override;
    // OK ends the dialog; other commands are ignored.
    void OnCommand(const ControlId& id) override;

private:
    GuiApplication* m_Application;
    GuiIcon m_Icon;
};
