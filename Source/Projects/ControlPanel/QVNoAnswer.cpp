/*
 * Chooses the panel's wording for unanswered requests and for servers that serve nobody.
 */
#include "Projects/ControlPanel/QVNoAnswer.h"

#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Utils/Error.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/ResId.h"

bool IsNoAnswer(const Error& result)
{
    return result.IsError() && result.IsNoAnswer();
}

Kel::String NoAnswerSentence(const Kel::String& request)
{
    return Kel::String(ResId(ControlPanelString::IDS_REQUEST_NOT_ANSWERED), request,
                       Kel::String::FromInt(QVManagement::kReplySeconds));
}

Kel::String NotServingSentence(const QVServerStatus& status)
{
    // A header came (it names a protocol) with the stopped state.
    const bool stopped = status.m_Protocol != 0 && status.m_State == SERVER_STOPPED;
    // IDS_SERVER_NOT_RUNNING, despite its name, is the wording for every case but a confirmed
    // stop: with m_Protocol 0 even a state of SERVER_STOPPED gets it, as no header backs that
    // state.
    return LoadResIdString(
        ResId(stopped ? ControlPanelString::IDS_TESTHINT_NOTRUNNING : ControlPanelString::IDS_SERVER_NOT_RUNNING));
}
