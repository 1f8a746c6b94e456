#include "Projects/ControlPanel/QVFailureReport.h"

#include "Gui/Windows/GuiWindow.h"
#include "Platform/StandardError.h"
#include "Protocol/ProtocolText.h"
#include "Utils/Error.h"
#include "Utils/ErrorTranslator.h"
#include "Utils/EscapedText.h"
#include "Utils/ResId.h"

namespace {

const wchar_t kLineBreak[] = L"\n";

} // namespace

Kel::String DescribeFailure(int sentenceId, const Error& error)
{
    const Kel::String reason = ErrorTranslator::GetTranslator().Translate(error);
    if (sentenceId == 0)
        return reason;
    return LoadResIdString(ResId(sentenceId)) + Kel::String(kLineBreak) + reason;
}

void ShowFailure(GuiWindow* parent, const Kel::String& text)
{
    // The server's words in it are written out as the command line writes them: no
    // control character of theirs reaches the terminal (the alert shows plain text).
    Platform::WriteStandardError(EscapeControlCharacters(ToUTF8(text), true) + "\n");
    if (parent)
        parent->ShowMessage(text);
}
