/*
 * Turns a management request's tag into a call of the handler that a static table keeps for it.
 * Some handlers hand their arguments straight to a method of the server that also answers the
 * sender; others do the work in place, and those that only write to the log or reopen it send the
 * acknowledgement themselves afterwards. The handlers that start, stop, restart or quit send the
 * sender nothing from here and work through the server's state or its owner. No data is kept
 * between messages except the table itself.
 */
#include "Projects/Quorvis/Server/Quorvis.h"

#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/TextEncodings.h"

#include <unordered_map>

namespace {
using Arguments = std::vector<std::string>;
// A log request's separator line.
const std::string kLogSeparator(69, '-');
// The send-log request's arguments, and its first line when none is given.
const size_t kSendLogFirstLineArgument = 1;
// Log lines are counted from 1, so a request without a line number asks for the whole log.
const int kDefaultFirstLine = 1;
} // namespace

// One row per management tag: the table is looked up once per message, and a tag
// that is not in it (every client tag) costs nothing more.
void Quorvis::DispatchManagementMessage(int now, const KNIPAddr& sender, const std::string& tag,
                                        const std::vector<std::string>& arguments)
{
    using Handler = void (*)(Quorvis & server, int now, const KNIPAddr& sender, const Arguments& arguments);
    // Built on the first call and reused after that. The lambdas capture nothing, which lets them
    // convert to plain function pointers, so the server has to come in as a parameter; being
    // written inside a member function, they may still use its private members.
    static const std::unordered_map<std::string, Handler> kHandlers = {
        {QVTag::StatusRequest, [](Quorvis& server, int now, const KNIPAddr& sender,
                                  const Arguments& arguments) { server.SendStatusReply(now, sender, arguments); }},
        {QVTag::CloseClientsRequest, [](Quorvis& server, int, const KNIPAddr& sender,
                                        const Arguments& arguments) { server.KickSelectedClients(sender, arguments); }},
        {QVTag::WarnClientsRequest,
         [](Quorvis& server, int, const KNIPAddr& sender, const Arguments& arguments) {
             // Passed on to the clients as valid UTF-8.
             const std::string message = arguments.empty() ? std::string() : ReplaceBadUTF8(arguments[0]);
             const Arguments selectors =
                 arguments.size() < 2 ? Arguments() : Arguments(arguments.begin() + 1, arguments.end());
             server.WarnSelectedClients(sender, message, selectors);
         }},
        {QVTag::SendLogRequest,
         [](Quorvis& server, int, const KNIPAddr& sender, const Arguments& arguments) {
             const int firstLine = arguments.size() > kSendLogFirstLineArgument
                                       ? ProtocolInt(arguments[kSendLogFirstLineArgument])
                                       : kDefaultFirstLine;
             server.SendLogData(sender, firstLine);
         }},
        {QVTag::LogMarkRequest,
         [](Quorvis& server, int, const KNIPAddr& sender, const Arguments&) {
             // The mark is written before the acknowledgement goes out, as in the other log
             // requests.
             server.LogText(kLogSeparator, kLogAlways);
             server.SendMessage(sender, QVTag::Acknowledgement, {});
         }},
        {QVTag::LogCommentRequest,
         [](Quorvis& server, int, const KNIPAddr& sender, const Arguments& arguments) {
             server.LogText(kLogSeparator, kLogAlways);
             // Without an argument only the separator is written, and the request is still
             // acknowledged.
             if (!arguments.empty())
                 server.LogPeerText(arguments[0], kLogAlways);
             server.SendMessage(sender, QVTag::Acknowledgement, {});
         }},
        {QVTag::LogStatusRequest,
         [](Quorvis& server, int, const KNIPAddr& sender, const Arguments&) {
             server.LogText(kLogSeparator, kLogAlways);
             server.LogText(server.GetStatusText(), kLogAlways);
             server.SendMessage(sender, QVTag::Acknowledgement, {});
         }},
        {QVTag::ReopenLogRequest,
         [](Quorvis& server, int, const KNIPAddr& sender, const Arguments&) {
             // There may be no logger; the acknowledgement below goes out either way, so it does
             // not tell the manager that a log is open.
             if (QuorvisLogger* logger = server.m_Logger.Get())
                 logger->Open();
             server.SendMessage(sender, QVTag::Acknowledgement, {});
         }},
        {QVTag::RestartStateRequest,
         [](Quorvis& server, int, const KNIPAddr&, const Arguments&) {
             // A server that is not running is left as it is, so this request cannot start one.
             if (server.m_State != SERVER_RUNNING)
                 return;
             server.SetState(SERVER_RUNNING, SERVER_CONFIGURING);
             server.LogText(server.GetStatusText(), kLogAlways);
             // The state is read again because the way back up is taken only if the step down
             // really ended in SERVER_CONFIGURING.
             if (server.m_State == SERVER_CONFIGURING)
                 server.SetState(SERVER_CONFIGURING, SERVER_RUNNING);
         }},
        {QVTag::OpenStreamLinkRequest,
         [](Quorvis& server, int, const KNIPAddr& sender, const Arguments&) { server.OpenLogLink(sender); }},
        {QVTag::CloseStreamLinkRequest,
         [](Quorvis& server, int, const KNIPAddr&, const Arguments&) { server.m_Relay->CloseManagerLink(); }},
        {QVTag::StartServerRequest,
         [](Quorvis& server, int, const KNIPAddr&, const Arguments&) {
             if (server.m_State != SERVER_CONFIGURING)
                 return;
             // Logged before the state changes, so the text describes the server as it was while
             // configuring.
             server.LogText(server.GetStatusText(), kLogAlways);
             server.SetState(SERVER_CONFIGURING, SERVER_RUNNING);
         }},
        {QVTag::StopServerRequest,
         [](Quorvis& server, int, const KNIPAddr&, const Arguments&) {
             if (server.m_State == SERVER_RUNNING)
                 server.SetState(SERVER_RUNNING, SERVER_CONFIGURING);
         }},
        {QVTag::RestartServerRequest,
         [](Quorvis& server, int, const KNIPAddr&, const Arguments&) {
             // Serving ends before the owner hears of it, so the owner's OnReload finds a server
             // that has already been told to stop. The owner is optional; without one the request
             // only stops the serving.
             server.StopServing();
             if (server.m_Owner)
                 server.m_Owner->OnReload();
         }},
        {QVTag::QuitServerRequest,
         [](Quorvis& server, int, const KNIPAddr&, const Arguments&) {
             server.StopServing();
             if (server.m_Owner)
                 server.m_Owner->OnQuit();
         }},
        {QVTag::GetVariableRequest, [](Quorvis& server, int, const KNIPAddr& sender,
                                       const Arguments& arguments) { server.GetVariable(sender, arguments); }},
        {QVTag::SetVariableRequest, [](Quorvis& server, int, const KNIPAddr& sender,
                                       const Arguments& arguments) { server.SetVariable(sender, arguments); }},
    };
    // find does not insert, so unknown tags never grow the shared table; they are dropped here
    // without a reply.
    const auto found = kHandlers.find(tag);
    if (found != kHandlers.end())
        found->second(*this, now, sender, arguments);
}
