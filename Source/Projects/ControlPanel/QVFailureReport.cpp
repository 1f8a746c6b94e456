#include "Projects/ControlPanel/QVFailureReport.h"

#include "Gui/Windows/GuiWindow.h"
#include "Platform/StandardError.h"
#include "Protocol/ProtocolText.h"
#include "Utils/Error.h"
#include "Utils/ErrorTranslator.h"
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
    Platform::WriteStandardError(ToUTF8(text) + "\n");
    if (parent)
        parent->ShowMessage(text);
}
