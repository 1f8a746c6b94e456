// RecordingDialog: a framework dialog over a test form that renders what happens to it
// as lines of text ("init", "command 1", "escape", "closing") into a log that outlives
// it. By default it ends itself on OK and Cancel as application dialogs do; the
// answers of its hooks are settable.
#pragma once

#include "Gui/Windows/ApplicationModalDialogStack.h"
#include "Gui/Windows/GuiDialog.h"
#include "Gui/Windows/GuiWindowedApplication.h"

#include <string>
#include <vector>

namespace WindowsTests {

using DialogLog = std::vector<std::string>;

class RecordingDialog : public GuiDialog
{
public:
    RecordingDialog(DialogLog& log, const ResId& form, GuiWindow* parent = nullptr) :
        GuiDialog(form, parent),
        m_Log(log)
    {
    }

    // OK and Cancel call EndDialog; false leaves the dialog open.
    bool m_EndsOnCommand = true;
    bool m_WantsKeys = false;
    // OnReturnOrEscape's answer.
    bool m_HandlesKeys = false;
    bool m_AcceptsFocus = true;

    void OnInitDialog() override { m_Log.push_back("init"); }
    bool OnCommandId(int id) override
    {
        m_Log.push_back("command " + std::to_string(id));
        if (m_EndsOnCommand && (id == kOkId || id == kCancelId))
            EndDialog(id == kOkId);
        return true;
    }
    bool WantsReturnAndEscape() override { return m_WantsKeys; }
    bool OnReturnOrEscape(bool isReturn) override
    {
        m_Log.push_back(isReturn ? "return" : "escape");
        return m_HandlesKeys;
    }
    bool ShouldAcceptKeyboardFocus() override { return m_AcceptsFocus; }
    void OnDialogShown() override
    {
        const GuiWindowedApplication* application = GuiWindowedApplication::GetInstance();
        const ApplicationModalDialogStack* stack = application ? application->GetModalDialogStack() : nullptr;
        m_Log.push_back("shown, stack " + std::to_string(stack ? stack->GetCount() : -1) +
                        (stack && stack->Top() == this ? " with this on top" : ""));
    }
    void OnClosing() override { m_Log.push_back("closing"); }

private:
    DialogLog& m_Log;
};

} // namespace WindowsTests
