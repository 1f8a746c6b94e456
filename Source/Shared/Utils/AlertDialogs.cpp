/*
 * Turns text into UTF-8 alerts for the installed presenter, and drops text that cannot be shown as
 * valid UTF-8 before the presenter is asked. The assertion dialog also maps the user's answer to a
 * single flag, which is true only for suppressing.
 */
#include "Utils/AlertDialogs.h"

#include "Platform/PlatformAlert.h"

#include <string>

namespace {

const char kMessageTitle[] = "Message";
const char kAssertionTitle[] = "Assertion Failed";

} // namespace

void ShowMessageBox(const Kel::String& text)
{
    std::string utf8;
    if (!Platform::WideToUtf8(text.c_str(), utf8))
        return;
    Platform::GetAlertPresenter().ShowMessage(kMessageTitle, utf8);
}

bool ShowAssertionDialog(const char* utf8Text)
{
    // A std::string must not be built from a null pointer, so null becomes an empty text.
    const std::string text = utf8Text ? utf8Text : "";
    if (!Platform::IsValidUtf8(text))
        return false;
    switch (Platform::GetAlertPresenter().AskAssertion(kAssertionTitle, text))
    {
        case Platform::AssertionAnswer::SUPPRESS: return true;
        case Platform::AssertionAnswer::DEBUG: Platform::BreakIntoDebugger(); return false;
        case Platform::AssertionAnswer::CONTINUE: break;
    }
    return false;
}
