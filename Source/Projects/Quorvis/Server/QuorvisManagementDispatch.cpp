#include "Projects/Quorvis/Server/Quorvis.h"

#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/TextEncodings.h"

namespace {
// A log request's separator line.
const std::string kLogSeparator(69, '-');
// The log's own levels: level 0 lines are written at every verbosity.
const int kLogAlways = 0;
// The send-log request's arguments, and its first line when none is given.
const size_t kSendLogFirstLineArgument = 1;
const int kDefaultFirstLine = 1;
} // namespace

// The tags are compared in a fixed order; the first equal one picks the handler.
void Quorvis::DispatchManagementMessage(int now, const KNIPAddr& sender, const std::string& tag,
                                        const std::vector<std::string>& arguments)
{
    if (tag == QVTag::StatusRequest)
    {
        SendStatusReply(now, sender, arguments);
    }
    else if (tag == QVTag::CloseClientsRequest)
    {
        KickSelectedClients(sender, arguments);
    }
    else if (tag == QVTag::WarnClientsRequest)
    {
        // Passed on to the clients as valid UTF-8.
        const std::string message = arguments.empty() ? std::string() : ReplaceBadUTF8(arguments[0]);
        const std::vector<std::string> selectors =
            arguments.size() < 2 ? std::vector<std::string>()
                                 : std::vector<std::string>(arguments.begin() + 1, arguments.end());
        WarnSelectedClients(sender, message, selectors);
    }
    else if (tag == QVTag::SendLogRequest)
    {
        const int firstLine = arguments.size() > kSendLogFirstLineArgument
                                  ? ProtocolInt(arguments[kSendLogFirstLineArgument])
                                  : kDefaultFirstLine;
        SendLogData(sender, firstLine);
    }
    else if (tag == QVTag::LogMarkRequest)
    {
        LogText(kLogSeparator, kLogAlways);
        SendMessage(sender, QVTag::Acknowledgement, {});
    }
    else if (tag == QVTag::LogCommentRequest)
    {
        LogText(kLogSeparator, kLogAlways);
        if (!arguments.empty())
            LogPeerText(arguments[0], kLogAlways);
        SendMessage(sender, QVTag::Acknowledgement, {});
    }
    else if (tag == QVTag::LogStatusRequest)
    {
        LogText(kLogSeparator, kLogAlways);
        LogText(GetStatusText(), kLogAlways);
        SendMessage(sender, QVTag::Acknowledgement, {});
    }
    else if (tag == QVTag::ReopenLogRequest)
    {
        if (QuorvisLogger* logger = m_Logger.Get())
            logger->Open();
        SendMessage(sender, QVTag::Acknowledgement, {});
    }
    else if (tag == QVTag::RestartStateRequest)
    {
        if (m_State == RUNNING)
        {
            SetState(RUNNING, CONFIGURING);
            LogText(GetStatusText(), kLogAlways);
            if (m_State == CONFIGURING)
                SetState(CONFIGURING, RUNNING);
        }
    }
    else if (tag == QVTag::OpenStreamLinkRequest)
    {
        // A link under way is left alone; the manager's wait for the
        // acknowledgement runs out.
        if (m_StreamLink.Get())
            return;
        if (!OpenListeningStreamLink())
            return;
        SendMessage(sender, QVTag::Acknowledgement, {});
        // Only the manager that asked may connect, and the wait is bounded.
        AcceptStreamLinkPeer(sender);
    }
    else if (tag == QVTag::CloseStreamLinkRequest)
    {
        CloseStreamLink();
    }
    else if (tag == QVTag::StartServerRequest)
    {
        if (m_State == CONFIGURING)
        {
            LogText(GetStatusText(), kLogAlways);
            SetState(CONFIGURING, RUNNING);
        }
    }
    else if (tag == QVTag::StopServerRequest)
    {
        if (m_State == RUNNING)
            SetState(RUNNING, CONFIGURING);
    }
    else if (tag == QVTag::RestartServerRequest)
    {
        StopServing();
        if (m_Owner)
            m_Owner->OnReload();
    }
    else if (tag == QVTag::QuitServerRequest)
    {
        StopServing();
        if (m_Owner)
            m_Owner->OnQuit();
    }
    else if (tag == QVTag::GetVariableRequest)
    {
        GetVariable(sender, arguments);
    }
    else if (tag == QVTag::SetVariableRequest)
    {
        SetVariable(sender, arguments);
    }
}
