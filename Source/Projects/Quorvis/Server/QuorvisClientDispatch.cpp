#include "Projects/Quorvis/Server/Quorvis.h"

#include "Projects/Quorvis/Server/QuorvisPeerText.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/TimeServices.h"

#include <algorithm>
#include <unordered_map>

namespace {
using Arguments = std::vector<std::string>;
using Budget = QuorvisRequestBudget;

// The protocol versions a PING's answer names: the lowest and the highest served.
const Arguments& ProtocolRange()
{
    static const Arguments kRange = {QVProtocol::kProtocolVersionText, QVProtocol::kProtocolVersionText};
    return kRange;
}

// A datagram the request may send, in the budget's units.
const long long kDatagramCost = Budget::kUnitsPerDatagram;
// An id named: read and looked up twice, for the request's cost and by its handler.
const long long kIdCost = 2;

// What a classroom request gets from a sender that is no client entry.
enum class Stranger
{
    NOT_CLASSROOM, // no classroom request: handled as it comes
    DROPPED,       // nothing, as a copy expects of a sender the server does not know
    ANSWERED       // its handler's answer (a refusal), as a copy expects
};

// The ids once each: an id named twice in a request costs once.
template <typename Id>
std::vector<Id> Once(std::vector<Id> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// The ids of a notify request as its handler takes them.
std::vector<long long> NotifiedIds(const Arguments& arguments)
{
    std::vector<long long> ids;
    for (const std::string& argument : arguments)
    {
        const long long id = ProtocolNumber(argument);
        if (id > 0 && id <= INT32_MAX)
            ids.push_back(id);
    }
    return Once(std::move(ids));
}
} // namespace

// One row per tag a program copy sends: the table is looked up once per message.
// The answers to the relay's offers and file requests go to the transfer that
// awaits them from that sender, and are dropped when none does.
void Quorvis::DispatchClientMessage(int now, const KNIPAddr& sender, const std::string& tag,
                                    const std::vector<std::string>& arguments)
{
    using Handler = void (*)(Quorvis & server, int now, const KNIPAddr& sender, const Arguments& arguments);
    // What a client's request whose work grows with its size costs before that
    // work is done (QuorvisRequestBudget's units): the ids it names, once each, the
    // clients a list walks, the datagrams it may send. Null: a request of little
    // cost, never dropped.
    using Cost = long long (*)(Quorvis & server, const QVClientInfo& entry, const Arguments& arguments);
    struct Row
    {
        Handler handler;
        Stranger stranger;
        Cost cost;
    };
    static const std::unordered_map<std::string, Row> kRows = {
        {QVTag::Ping,
         {[](Quorvis& server, int, const KNIPAddr& sender, const Arguments&) {
              server.SendMessage(sender, QVTag::Ping, ProtocolRange());
          },
          Stranger::NOT_CLASSROOM, nullptr}},
        {QVTag::Ping2,
         {[](Quorvis& server, int, const KNIPAddr& sender, const Arguments&) {
              server.SendMessage(sender, QVTag::Ping2, ProtocolRange());
          },
          Stranger::NOT_CLASSROOM, nullptr}},
        {QVTag::PollAnswer,
         {[](Quorvis& server, int now, const KNIPAddr& sender, const Arguments&) {
              server.HandlePollAnswer(now, sender);
          },
          Stranger::NOT_CLASSROOM, nullptr}},
        {QVTag::SessionStart,
         {[](Quorvis& server, int now, const KNIPAddr& sender, const Arguments& arguments) {
              server.HandleSessionStart(now, sender, arguments);
          },
          Stranger::NOT_CLASSROOM, nullptr}},
        {QVTag::Exit,
         {[](Quorvis& server, int, const KNIPAddr& sender, const Arguments&) { server.HandleExit(sender); },
          Stranger::NOT_CLASSROOM, nullptr}},
        {QVTag::TakeTeacherRole,
         {[](Quorvis& server, int, const KNIPAddr& sender, const Arguments& arguments) {
              server.HandleTeacherRequest(sender, arguments);
          },
          Stranger::ANSWERED, nullptr}},
        {QVTag::ReleaseTeacherRole,
         {[](Quorvis& server, int, const KNIPAddr& sender, const Arguments&) { server.HandleTeacherRelease(sender); },
          Stranger::ANSWERED, nullptr}},
        // A teacher's list walks the clients; anyone else's is empty.
        {QVTag::ListClients,
         {[](Quorvis& server, int, const KNIPAddr& sender, const Arguments& arguments) {
              server.HandleStudentListRequest(sender, arguments);
          },
          Stranger::DROPPED,
          [](Quorvis& server, const QVClientInfo& entry, const Arguments&) {
              return (entry.m_IsTeacher ? static_cast<long long>(server.m_Clients.GetCount()) : 0) + 1 + kDatagramCost;
          }}},
        {QVTag::StudentRequest,
         {[](Quorvis& server, int, const KNIPAddr& sender, const Arguments& arguments) {
              server.HandleStudentInstruction(sender, arguments);
          },
          Stranger::DROPPED, nullptr}},
        // A notice to every client named.
        {QVTag::NotifyClients,
         {[](Quorvis& server, int, const KNIPAddr& sender, const Arguments& arguments) {
              server.HandleNotifyRequest(sender, arguments);
          },
          Stranger::DROPPED,
          [](Quorvis& server, const QVClientInfo&, const Arguments& arguments) {
              const std::vector<long long> ids = NotifiedIds(arguments);
              const long long present = std::count_if(ids.begin(), ids.end(), [&](long long id) {
                  return server.m_Clients.FindById(static_cast<int>(id)) != nullptr;
              });
              return static_cast<long long>(ids.size()) * kIdCost + present * kDatagramCost + 1;
          }}},
        {QVTag::ScoreName,
         {[](Quorvis& server, int, const KNIPAddr& sender, const Arguments& arguments) {
              server.HandleScoreName(sender, arguments);
          },
          Stranger::DROPPED, nullptr}},
        // The targets are looked up; the deliveries come later, within the relay's shares.
        {QVTag::SendFiles,
         {[](Quorvis& server, int, const KNIPAddr& sender, const Arguments& arguments) {
              server.m_Relay->HandleSendFiles(sender, arguments);
          },
          Stranger::DROPPED,
          [](Quorvis&, const QVClientInfo&, const Arguments& arguments) {
              return static_cast<long long>(Once(ParseSendFiles(arguments).targets).size()) * kIdCost + 1 +
                     kDatagramCost;
          }}},
        {QVTag::StreamReceipt,
         {[](Quorvis& server, int, const KNIPAddr& sender, const Arguments& arguments) {
              server.m_Relay->HandleStreamReceipt(sender, arguments);
          },
          Stranger::ANSWERED, nullptr}},
        // A teacher's holders that are no client are each declined at once; those that
        // are are asked one at a time, at the pace of their answers.
        {QVTag::RequestFiles,
         {[](Quorvis& server, int, const KNIPAddr& sender, const Arguments& arguments) {
              server.m_Relay->HandleRequestFiles(sender, arguments);
          },
          Stranger::DROPPED,
          [](Quorvis& server, const QVClientInfo& entry, const Arguments& arguments) {
              const std::vector<int32_t> ids = Once(ParseRequestFiles(arguments).holders);
              const long long absent = entry.m_IsTeacher
                                           ? std::count_if(ids.begin(), ids.end(),
                                                           [&](int32_t id) { return !server.m_Clients.FindById(id); })
                                           : 0;
              return static_cast<long long>(ids.size()) * kIdCost + absent * kDatagramCost + 1 + kDatagramCost;
          }}},
        {QVTag::StopRequestedFiles,
         {[](Quorvis& server, int, const KNIPAddr& sender, const Arguments&) {
              server.m_Relay->HandleStopRequestedFiles(sender);
          },
          Stranger::ANSWERED, nullptr}},
        {QVTag::StreamsReady,
         {[](Quorvis& server, int, const KNIPAddr& sender, const Arguments& arguments) {
              server.m_Relay->HandleStreamsReady(sender, arguments);
          },
          Stranger::ANSWERED, nullptr}},
        {QVTag::FileRequestAnswer,
         {[](Quorvis& server, int, const KNIPAddr& sender, const Arguments& arguments) {
              server.m_Relay->HandleFileRequestAnswer(sender, arguments);
          },
          Stranger::ANSWERED, nullptr}},
    };
    const auto found = kRows.find(tag);
    if (found == kRows.end())
        return;
    if (m_State != SERVER_RUNNING)
    {
        SendMessage(sender, QVTag::ClosingNotice, {std::to_string(QVProtocol::kReasonNotRunning)});
        return;
    }
    const Row& row = found->second;
    if (row.stranger != Stranger::NOT_CLASSROOM)
    {
        // Who sends it is known first: only then may its cost be reckoned.
        QVClientInfo* const entry = m_Clients.FindByAddress(sender);
        if (!entry)
        {
            // Nothing is asked of a stranger's request but the answer a copy expects of it.
            if (!AdmitClassroomRequest(nullptr, Budget::STRANGERS, sender, tag))
                return;
            m_RequestBudget.Charge(nullptr, Budget::STRANGERS,
                                   row.stranger == Stranger::ANSWERED ? 1 + kDatagramCost : 1);
            if (row.stranger == Stranger::DROPPED)
                return;
        }
        else if (row.cost)
        {
            const Budget::Pool pool = entry->m_IsTeacher ? Budget::TEACHERS : Budget::CLIENTS;
            if (!AdmitClassroomRequest(&entry->m_RequestAllowance, pool, sender, tag))
                return;
            m_RequestBudget.Charge(&entry->m_RequestAllowance, pool, row.cost(*this, *entry, arguments));
        }
    }
    row.handler(*this, now, sender, arguments);
}

bool Quorvis::AdmitClassroomRequest(QuorvisRequestBudget::Allowance* entry, QuorvisRequestBudget::Pool pool,
                                    const KNIPAddr& sender, const std::string& tag)
{
    const Budget::Verdict verdict = m_RequestBudget.Admit(entry, pool, GetMillisecondClock());
    if (verdict == Budget::SPENT)
        return true;
    static const char* const kPoolNames[Budget::kPoolCount] = {"all teachers'", "all other clients'", "all strangers'"};
    LogLineLimited(QuorvisLogLimiter::REQUEST_OVER_BUDGET,
                   "Dropped a classroom request (" + tag +
                       "): " + (verdict == Budget::SENDER_SPENT ? "its sender's" : kPoolNames[pool]) +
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
