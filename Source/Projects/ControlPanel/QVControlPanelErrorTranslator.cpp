#include "Projects/ControlPanel/QVControlPanelErrorTranslator.h"

#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Utils/Error.h"
#include "Utils/ErrorReporting.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/ResId.h"

namespace {

struct CodeText
{
    ProtocolErrorCode code;
    int stringId;
};

// Protocol codes the panel explains, with the string that does.
const CodeText kProtocolTexts[] = {
    {PROTOCOL_NO_REPLY, ControlPanelString::IDS_ERR_GENERAL_ERROR},
    {PROTOCOL_NOT_CONNECTED, ControlPanelString::IDS_ERR_COULD_NOT_CONNECT_TO_SERVER},
    {PROTOCOL_DUPLICATE_ID, AuthString::NETWORK_COPY_ON_THIS_MACHINE},
    {PROTOCOL_SESSION_CLOSED, AuthString::NETWORK_OLD_QUORVIS},
    {PROTOCOL_VERSION_MISMATCH, AuthString::NETWORK_OLD_QUORVIS},
    {PROTOCOL_NO_CLIENT_ID, AuthString::NETWORK_OLD_QUORVIS},
    {PROTOCOL_NOT_SENT, ControlPanelString::IDS_ERR_CLIENT_COM},
    {PROTOCOL_NO_PERMISSION, AuthString::IDS_AUTH_ACCESS_DENIED},
    {PROTOCOL_NO_ACCESS_SETTINGS, ControlPanelString::IDS_ERR_NO_ACCESS},
    {PROTOCOL_SOCKET_FAILED, ControlPanelString::IDS_ERR_SOCKET_FAIL},
    {PROTOCOL_SERVICE_NOT_FOUND, ControlPanelString::IDS_ERR_CANT_FIND_MODULE},
    {PROTOCOL_NO_SERVICE_MANAGER, ControlPanelString::IDS_ERR_CANT_OPEN_SERVICEMAN},
    {PROTOCOL_SERVICE_NOT_CREATED, ControlPanelString::IDS_ERR_CANT_CREATE_SERVICE},
    {PROTOCOL_SERVICE_NOT_STARTED, ControlPanelString::IDS_ERR_SERVICE_CANT_START},
    {PROTOCOL_SERVICE_NOT_OPENED, ControlPanelString::IDS_ERR_SERVICE_CANT_OPEN},
};

const wchar_t kCodeMark[] = L" E";
const wchar_t kReasonSeparator[] = L"\n";
const wchar_t kSystemErrorMark[] = L"SYSERR: ";

} // namespace

Kel::String QVControlPanelErrorTranslator::Translate(const Error& error)
{
    Kel::String text;
    if (error.GetCategory() == kProtocolErrorCategory)
    {
        for (const CodeText& row : kProtocolTexts)
            if (row.code == error.GetCode())
            {
                text = LoadResIdString(ResId(row.stringId));
                break;
            }
    }
    text += Kel::String(kCodeMark) + Kel::String::FromInt(error.GetCode());
    // Why, each text on a line of its own: what the server said, then the detail (the
    // server's, or the client's own: the socket's words, the limit, the wait).
    for (const Kel::String* reason : {&error.GetMessage(), &error.GetDetail()})
        if (!reason->IsEmpty())
            text += Kel::String(kReasonSeparator) + *reason;
    return text;
}

Kel::String QVControlPanelErrorTranslator::TranslateSystemError(int systemError)
{
    return Kel::String(kSystemErrorMark) + Kel::String::FromInt(systemError);
}

void QVControlPanelErrorTranslator::Display(const Error& error)
{
    if (error.GetCategory() != kProtocolErrorCategory)
        return;
    const Kel::String text = Translate(error);
    if (!text.IsEmpty())
        ReportError(text);
}
