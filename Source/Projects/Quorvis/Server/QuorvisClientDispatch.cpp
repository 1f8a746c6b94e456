#include "Projects/Quorvis/Server/Quorvis.h"

#include "Projects/Quorvis/Server/QuorvisPeerText.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"

namespace {
// The tags a program copy sends to a server.
const char* const kClientTags[] = {QVTag::SessionStart,
                                   QVTag::PollAnswer,
                                   QVTag::Exit,
                                   QVTag::TakeTeacherRole,
                                   QVTag::ReleaseTeacherRole,
                                   QVTag::ListClients,
                                   QVTag::StudentRequest,
                                   QVTag::ScoreName,
                                   QVTag::NotifyClients,
                                   QVTag::SendFiles,
                                   QVTag::RequestFiles,
                                   QVTag::StopRequestedFiles,
                                   QVTag::StreamsReady,
                                   QVTag::StreamReceipt,
                                   QVTag::FileRequestAnswer,
                                   QVTag::Ping,
                                   QVTag::Ping2};

// The start message's arguments, by position.
enum SessionStartArgument
{
    ARG_VERSION,
    ARG_FEATURE,
    ARG_UID,
    ARG_PROTOCOL,
    ARG_CLIENT_NUMBER,
    ARG_MACHINE_ID,
    ARG_COMPUTER_NAME,
    ARG_USER_NAME,
    ARG_CLIENT_ID,
    ARG_REQUIRED_SERVER_PROTOCOL
};

bool IsClientTag(const std::string& tag)
{
    for (const char* clientTag : kClientTags)
        if (tag == clientTag)
            return true;
    return false;
}

// The argument at the position, or the default when the message is shorter.
std::string Argument(const std::vector<std::string>& arguments, size_t index, const std::string& fallback)
{
    return index < arguments.size() ? arguments[index] : fallback;
}

int NumberArgument(const std::vector<std::string>& arguments, size_t index, int fallback)
{
    return index < arguments.size() ? ProtocolInt(arguments[index]) : fallback;
}

// A text the server keeps: valid UTF-8 cut to its limit; "NOID" stands for none.
std::string KeptText(const std::vector<std::string>& arguments, size_t index, const std::string& fallback)
{
    return KeptPeerText(Argument(arguments, index, fallback));
}

std::string IdText(const std::vector<std::string>& arguments, size_t index)
{
    const std::string id = KeptText(arguments, index, std::string());
    return id == QVProtocol::kNoId ? std::string() : id;
}
} // namespace

void Quorvis::DispatchClientMessage(int now, const KNIPAddr& sender, const std::string& tag,
                                    const std::vector<std::string>& arguments)
{
    if (!IsClientTag(tag))
        return;

    if (m_State != RUNNING)
    {
        SendMessage(sender, QVTag::ClosingNotice, {std::to_string(QVProtocol::kReasonNotRunning)});
        return;
    }

    const std::vector<std::string> range = {QVProtocol::kProtocolVersionText, QVProtocol::kProtocolVersionText};
    if (tag == QVTag::Ping)
    {
        SendMessage(sender, QVTag::Ping, range);
    }
    else if (tag == QVTag::Ping2)
    {
        SendMessage(sender, QVTag::Ping2, range);
    }
    else if (tag == QVTag::PollAnswer)
    {
        QVClientInfo* const entry = m_Clients.FindByAddress(sender);
        if (entry)
        {
            entry->m_LastResponse = now;
            entry->m_PollCount = 0;
            LogLine("Poll response from client id " + std::to_string(entry->m_ClientId), sender, kLogPoll);
        }
        else
        {
            LogLineLimited(QuorvisLogLimiter::UNKNOWN_LIVE_CLIENT, "Unknown live client at address", sender, kLogEvent);
            SendMessage(sender, QVTag::ClosingNotice, {});
        }
    }
    else if (tag == QVTag::SessionStart)
    {
        LogLineLimited(QuorvisLogLimiter::CLIENT_ALIVE, "Client alive", sender, kLogEvent);
        AddClient(now, sender, KeptText(arguments, ARG_VERSION, QVProtocol::kDefaultVersion),
                  IdText(arguments, ARG_UID), KeptText(arguments, ARG_FEATURE, QVProtocol::kDefaultFeature),
                  NumberArgument(arguments, ARG_PROTOCOL, QVProtocol::kMissingProtocolVersion),
                  NumberArgument(arguments, ARG_CLIENT_NUMBER, 0), IdText(arguments, ARG_MACHINE_ID),
                  FromUTF8(KeptText(arguments, ARG_COMPUTER_NAME, std::string())),
                  FromUTF8(KeptText(arguments, ARG_USER_NAME, std::string())),
                  NumberArgument(arguments, ARG_CLIENT_ID, 0),
                  NumberArgument(arguments, ARG_REQUIRED_SERVER_PROTOCOL, 0));
    }
    else if (tag == QVTag::Exit)
    {
        QVClientInfo* const entry = m_Clients.FindByAddress(sender);
        if (entry)
        {
            LogLine("Client dead, id " + std::to_string(entry->m_ClientId), sender, kLogEvent);
            m_Clients.Remove(entry);
            LogLine("Removed client from list", sender, kLogEvent);
        }
        SendMessage(sender, QVTag::ClosingNotice, {});
    }
    else
    {
        DispatchClassroomMessage(now, sender, tag, arguments);
    }
}
