#include "Projects/ControlPanel/QVControlPanelErrorTranslator.h"

#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Utils/Error.h"
#include "Utils/ErrorReporting.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/ResId.h"

namespace {

struct CodeText
{
    int32_t code;
    int stringId;
};

// Protocol codes the panel explains, with the string that does.
const CodeText kProtocolTexts[] = {
    {301, ControlPanelString::IDS_ERR_GENERAL_ERROR},
    {302, ControlPanelString::IDS_ERR_COULD_NOT_CONNECT_TO_SERVER},
    {304, AuthString::NETWORK_COPY_ON_THIS_MACHINE},
    {306, AuthString::NETWORK_OLD_QUORVIS},
    {307, AuthString::NETWORK_OLD_QUORVIS},
    {308, AuthString::NETWORK_OLD_QUORVIS},
    {309, ControlPanelString::IDS_ERR_CLIENT_COM},
    {312, AuthString::IDS_AUTH_ACCESS_DENIED},
    {313, ControlPanelString::IDS_ERR_NO_ACCESS},
    {314, ControlPanelString::IDS_ERR_SOCKET_FAIL},
    {315, ControlPanelString::IDS_ERR_CANT_FIND_MODULE},
    {316, ControlPanelString::IDS_ERR_CANT_OPEN_SERVICEMAN},
    {317, ControlPanelString::IDS_ERR_CANT_CREATE_SERVICE},
    {318, ControlPanelString::IDS_ERR_SERVICE_CANT_START},
    {319, ControlPanelString::IDS_ERR_SERVICE_CANT_OPEN},
};

const wchar_t kCodeMark[] = L" E";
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
    return text + kCodeMark + Kel::String::FromInt(error.GetCode());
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
