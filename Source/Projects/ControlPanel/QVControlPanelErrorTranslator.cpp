#include "Projects/ControlPanel/QVControlPanelErrorTranslator.h"

#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVNoAnswer.h"
#include "Utils/Error.h"
#include "Utils/ErrorReporting.h"
#include "Utils/EscapedText.h"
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

// What the server says when it refuses (an acknowledgement's message), and the
// sentence that names what failed. Its words follow the sentence as the reason.
struct ServerReason
{
    const wchar_t* message;
    int stringId;
};
const ServerReason kServerReasons[] = {
    {L"Error saving settings", ControlPanelString::IDS_SERVER_COULD_NOT_SAVE_SETTINGS},
    {L"Invalid address pattern - access list not changed", ControlPanelString::IDS_SERVER_REFUSED_PATTERN},
};

// The sentence for the error: a reason the server gave names what failed; a
// refusal with reasons the panel does not know is no unknown error; else the code's.
int SentenceFor(const Error& error)
{
    int sentence = 0;
    for (const CodeText& row : kProtocolTexts)
        if (row.code == error.GetCode())
            sentence = row.stringId;
    const Kel::String& message = error.GetMessage();
    // The panel's own reason (the detail) is known: never an unknown error, nor one
    // "with the client", over it.
    if (message.IsEmpty() && !error.GetDetail().IsEmpty())
    {
        if (error.GetCode() == PROTOCOL_NO_REPLY)
            return ControlPanelString::IDS_ERR_UNUSABLE_ANSWER;
        if (error.GetCode() == PROTOCOL_NOT_SENT)
            return ControlPanelString::IDS_ERR_REQUEST_NOT_SENT;
    }
    if (message.IsEmpty())
        return sentence;
    for (const ServerReason& row : kServerReasons)
        if (message == Kel::String(row.message))
            return row.stringId;
    return sentence == ControlPanelString::IDS_ERR_GENERAL_ERROR ? ControlPanelString::IDS_SERVER_REFUSED : sentence;
}

const wchar_t kCodeMark[] = L" E";
const wchar_t kReasonSeparator[] = L"\n";
const wchar_t kSystemErrorMark[] = L"SYSERR: ";

} // namespace

Kel::String QVControlPanelErrorTranslator::Translate(const Error& error)
{
    Kel::String text;
    // Nothing answered: no error of the panel's nor the server's ("unknown", "with the
    // client"), and the request may still be carried out.
    if (IsNoAnswer(error))
        text = LoadResIdString(ResId(ControlPanelString::IDS_ERR_NO_ANSWER));
    else if (error.GetCategory() == kProtocolErrorCategory)
    {
        const int sentence = SentenceFor(error);
        if (sentence != 0)
            text = LoadResIdString(ResId(sentence));
    }
    text += Kel::String(kCodeMark) + Kel::String::FromInt(error.GetCode());
    // Why, each text on a line of its own: what the server said, then the detail (the
    // server's, or the client's own: the socket's words, the limit, the wait).
    // A server's words are written out where they could pass for something else (a line
    // of their own, a terminal's command), as the command line writes them.
    for (const Kel::String* reason : {&error.GetMessage(), &error.GetDetail()})
        if (!reason->IsEmpty())
            text += Kel::String(kReasonSeparator) + EscapeControlCharacters(*reason);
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
