#include "Projects/Quorvis/Server/Quorvis.h"

#include "Projects/Quorvis/Server/QuorvisPeerText.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/TimeServices.h"

#include <unordered_map>

namespace {
using Arguments = std::vector<std::string>;

// The protocol versions a PING's answer names: the lowest and the highest served.
const Arguments& ProtocolRange()
{
    static const Arguments kRange = {QVProtocol::kProtocolVersionText, QVProtocol::kProtocolVersionText};
    return kRange;
}

// A datagram the request may send, in the budget's units.
const long long kDatagramCost = QuorvisRequestBudget::kUnitsPerDatagram;

long long Size(const Arguments& arguments)
{
    return static_cast<long long>(arguments.size());
}
} // namespace

// One row per tag a program copy sends: the table is looked up once per message.
// The answers to the relay's offers and file requests go to the transfer that
// awaits them from that sender, and are dropped when none does.
void Quorvis::DispatchClientMessage(int now, const KNIPAddr& sender, const std::string& tag,
                                    const std::vector<std::string>& arguments)
{
    using Handler = void (*)(Quorvis & server, int now, const KNIPAddr& sender, const Arguments& arguments);
    static const std::unordered_map<std::string, Handler> kHandlers = {
        {QVTag::Ping, [](Quorvis& server, int, const KNIPAddr& sender,
                         const Arguments&) { server.SendMessage(sender, QVTag::Ping, ProtocolRange()); }},
        {QVTag::Ping2, [](Quorvis& server, int, const KNIPAddr& sender,
                          const Arguments&) { server.SendMessage(sender, QVTag::Ping2, ProtocolRange()); }},
        {QVTag::PollAnswer, [](Quorvis& server, int now, const KNIPAddr& sender,
                               const Arguments&) { server.HandlePollAnswer(now, sender); }},
        {QVTag::SessionStart, [](Quorvis& server, int now, const KNIPAddr& sender,
                                 const Arguments& arguments) { server.HandleSessionStart(now, sender, arguments); }},
        {QVTag::Exit,
         [](Quorvis& server, int, const KNIPAddr& sender, const Arguments&) { server.HandleExit(sender); }},
        {QVTag::TakeTeacherRole, [](Quorvis& server, int, const KNIPAddr& sender,
                                    const Arguments& arguments) { server.HandleTeacherRequest(sender, arguments); }},
        {QVTag::ReleaseTeacherRole,
         [](Quorvis& server, int, const KNIPAddr& sender, const Arguments&) { server.HandleTeacherRelease(sender); }},
        {QVTag::ListClients, [](Quorvis& server, int, const KNIPAddr& sender,
                                const Arguments& arguments) { server.HandleStudentListRequest(sender, arguments); }},
        {QVTag::StudentRequest, [](Quorvis& server, int, const KNIPAddr& sender,
                                   const Arguments& arguments) { server.HandleStudentInstruction(sender, arguments); }},
        {QVTag::NotifyClients, [](Quorvis& server, int, const KNIPAddr& sender,
                                  const Arguments& arguments) { server.HandleNotifyRequest(sender, arguments); }},
        {QVTag::ScoreName, [](Quorvis& server, int, const KNIPAddr& sender,
                              const Arguments& arguments) { server.HandleScoreName(sender, arguments); }},
        {QVTag::SendFiles, [](Quorvis& server, int, const KNIPAddr& sender,
                              const Arguments& arguments) { server.m_Relay->HandleSendFiles(sender, arguments); }},
        {QVTag::StreamReceipt,
         [](Quorvis& server, int, const KNIPAddr& sender, const Arguments& arguments) {
             server.m_Relay->HandleStreamReceipt(sender, arguments);
         }},
        {QVTag::RequestFiles,
         [](Quorvis& server, int, const KNIPAddr& sender, const Arguments& arguments) {
             server.m_Relay->HandleRequestFiles(sender, arguments);
         }},
        {QVTag::StopRequestedFiles, [](Quorvis& server, int, const KNIPAddr& sender,
                                       const Arguments&) { server.m_Relay->HandleStopRequestedFiles(sender); }},
        {QVTag::StreamsReady,
         [](Quorvis& server, int, const KNIPAddr& sender, const Arguments& arguments) {
             server.m_Relay->HandleStreamsReady(sender, arguments);
         }},
        {QVTag::FileRequestAnswer,
         [](Quorvis& server, int, const KNIPAddr& sender, const Arguments& arguments) {
             server.m_Relay->HandleFileRequestAnswer(sender, arguments);
         }},
    };
    const auto found = kHandlers.find(tag);
    if (found == kHandlers.end())
        return;
    if (m_State != SERVER_RUNNING)
    {
        SendMessage(sender, QVTag::ClosingNotice, {std::to_string(QVProtocol::kReasonNotRunning)});
        return;
    }
    if (!IsWithinRequestBudget(sender, tag, arguments))
        return;
    found->second(*this, now, sender, arguments);
}

// The requests whose work grows with what they name, and what each costs before
// its work is done (QuorvisRequestBudget's units): the ids it names, the clients
// a list walks, the datagrams it may send.
bool Quorvis::IsWithinRequestBudget(const KNIPAddr& sender, const std::string& tag, const Arguments& arguments)
{
    using Cost = long long (*)(const Arguments& arguments, long long clients);
    static const std::unordered_map<std::string, Cost> kCosts = {
        // A file request or a refusal for every id named, and the answer.
        {QVTag::RequestFiles,
         [](const Arguments& a, long long) { return Size(a) * (1 + kDatagramCost) + 1 + kDatagramCost; }},
        {QVTag::SendFiles, [](const Arguments& a, long long) { return Size(a) + 1 + kDatagramCost; }},
        {QVTag::ListClients, [](const Arguments&, long long clients) { return clients + 1 + kDatagramCost; }},
        // A notice to every id named.
        {QVTag::NotifyClients, [](const Arguments& a, long long) { return Size(a) * (1 + kDatagramCost) + 1; }},
    };
    const auto found = kCosts.find(tag);
    if (found == kCosts.end())
        return true;
    const QuorvisRequestBudget::Verdict verdict =
        m_RequestBudget.Spend(sender.GetAddress(), found->second(arguments, m_Clients.GetCount()), GetMillisecondClock());
    if (verdict == QuorvisRequestBudget::SPENT)
        return true;
    LogLineLimited(QuorvisLogLimiter::REQUEST_OVER_BUDGET,
                   "Dropped a classroom request (" + tag + "): " +
                       (verdict == QuorvisRequestBudget::SENDER_SPENT ? "its sender's" : "all senders'") +
                       " requests took more of the server than it gives them in a second",
                   sender, kLogEvent);
    return false;
}

void Quorvis::HandlePollAnswer(int now, const KNIPAddr& sender)
{
    QVClientInfo* const entry = m_Clients.FindByAddress(sender);
    if (!entry)
    {
        LogLineLimited(QuorvisLogLimiter::UNKNOWN_LIVE_CLIENT, "Unknown live client at address", sender, kLogEvent);
        SendMessage(sender, QVTag::ClosingNotice, {});
        return;
    }
    entry->m_LastResponse = now;
    entry->m_PollCount = 0;
    if (IsLogged(kLogPoll))
        LogLine("Poll response from client id " + std::to_string(entry->m_ClientId), sender, kLogPoll);
}

void Quorvis::HandleSessionStart(int now, const KNIPAddr& sender, const std::vector<std::string>& arguments)
{
    // One verdict for all the lines of this start.
    m_StartLinesWritten = AdmitLogLine(QuorvisLogLimiter::SESSION_START, sender, kLogEvent);
    if (m_StartLinesWritten)
        LogLine("Client alive", sender, kLogEvent);
    AddClient(now, sender, ParseSessionStart(arguments));
    m_StartLinesWritten = true;
}

void Quorvis::HandleExit(const KNIPAddr& sender)
{
    if (QVClientInfo* const entry = m_Clients.FindByAddress(sender))
    {
        const bool logged = IsDepartureLogged(*entry, GetServerTime());
        if (logged)
            LogLine("Client dead, id " + std::to_string(entry->m_ClientId), sender, kLogEvent);
        m_Clients.Remove(entry);
        if (logged)
            LogLine("Removed client from list", sender, kLogEvent);
    }
    SendMessage(sender, QVTag::ClosingNotice, {});
}
