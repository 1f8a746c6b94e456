// The alert questions of GuiWindow (GuiWindow.h), beside the window base's other
// operations because they need the alert widget.
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/GuiServices/GuiApplication.h"
#include "Gui/Windows/GuiWindow.h"
#include "Gui/Windows/MacAlertQWidget.h"

namespace {

// The alert lives on the stack: built, run until it closes and destroyed within this call. The
// result is a QDialogButtonBox button number, which the callers turn into their own answers.
int RunAlert(GuiWindow* window, const Kel::String& message, QDialogButtonBox::StandardButtons buttons,
             const Kel::String& yesText = Kel::String(), const Kel::String& noText = Kel::String())
{
    GuiWindow* parent = window->GetDialogParent();
    MacAlertQWidget alert(ToQString(GuiApplication::GetProductName()), ToQString(message), buttons,
                          parent != nullptr ? parent->GetWidget().Get() : nullptr);
    // Empty is the default argument, so a question that passes no texts keeps the box's own button
    // labels.
    if (!yesText.IsEmpty())
        alert.SetButtonText(QDialogButtonBox::Yes, ToQString(yesText));
    if (!noText.IsEmpty())
        alert.SetButtonText(QDialogButtonBox::No, ToQString(noText));
    return alert.Run();
}

} // namespace

int GuiWindow::AskYesNoCancel(const Kel::String& message)
{
    const int answer = RunAlert(this, message, QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    if (answer == QDialogButtonBox::Yes)
        return 0;
    // Yes has returned above; any result but Cancel counts as No, so an unexpected value is not
    // taken as consent.
    return answer == QDialogButtonBox::Cancel ? 2 : 1;
}

bool GuiWindow::AskYesNo(const Kel::String& message, const Kel::String& yesText, const Kel::String& noText)
{
    // Only an exact Yes gives true; any other result is a refusal.
    return RunAlert(this, message, QDialogButtonBox::Yes | QDialogButtonBox::No, yesText, noText) ==
           QDialogButtonBox::Yes;
}

void GuiWindow::ShowMessage(const Kel::String& message)
{
    RunAlert(this, message, QDialogButtonBox::Ok);
}
