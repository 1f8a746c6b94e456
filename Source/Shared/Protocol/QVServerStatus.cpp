#include "Protocol/QVServerStatus.h"

#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVStatusRecord.h"
#include "Protocol/SerialiseMessage.h"

#include <climits>
#include <utility>

namespace {

using namespace QVStatusRecord;

// Ranges of what a server sends: its times are seconds since it started (-1 for
// "none" where a time may be missing), its counts and ids what its list can hold.
constexpr long long kNoTime = -1;
constexpr long long kLongestTime = INT32_MAX;
constexpr long long kFirstClientId = 1;

// The number at index, strictly, when the arguments have it; the problem otherwise.
std::string ReadNumber(const std::vector<std::string>& arguments, size_t index, long long low, long long high,
                       const char* what, int32_t& field)
{
    if (index >= arguments.size())
        return std::string();
    long long value = 0;
    std::string problem = ReadStrictNumber(arguments[index], low, high, what, value);
    if (problem.empty())
        field = static_cast<int32_t>(value);
    return problem;
}

void ReadText(const std::vector<std::string>& arguments, size_t index, std::string& field)
{
    if (index < arguments.size())
        field = arguments[index];
}

void ReadId(const std::vector<std::string>& arguments, size_t index, std::string& field)
{
    if (index < arguments.size())
        field = arguments[index] == QVProtocol::kNoId ? std::string() : arguments[index];
}

void ReadWideText(const std::vector<std::string>& arguments, size_t index, Kel::String& field)
{
    if (index < arguments.size())
        field = FromUTF8(arguments[index]);
}

} // namespace

QVStatusClientInfo::QVStatusClientInfo() :
    m_Id(0),
    m_ConnectedSeconds(0),
    m_NextPoll(0),
    m_LastResponse(0),
    m_Teacher(false)
{
}

std::string QVStatusClientInfo::ReadRecord(const std::vector<std::string>& arguments)
{
    if (arguments.size() < RECORD_FIELD_COUNT)
        return "it has " + std::to_string(arguments.size()) + " of its " + std::to_string(RECORD_FIELD_COUNT) +
               " fields";
    // Read into a copy, so that a record refused changes nothing.
    QVStatusClientInfo read(*this);
    const std::string problems[] = {
        ReadNumber(arguments, RECORD_ID, kFirstClientId, INT32_MAX, "the client id", read.m_Id),
        ReadNumber(arguments, RECORD_CONNECTED_SECONDS, 0, kLongestTime, "the time connected", read.m_ConnectedSeconds),
        ReadNumber(arguments, RECORD_NEXT_POLL, kNoTime, kLongestTime, "the next poll", read.m_NextPoll),
        ReadNumber(arguments, RECORD_LAST_RESPONSE, kNoTime, kLongestTime, "the last answer", read.m_LastResponse),
    };
    for (const std::string& problem : problems)
        if (!problem.empty())
            return problem;
    long long teacher = 0;
    const std::string flag = ReadStrictNumber(arguments[RECORD_TEACHER], 0, 1, "the teacher flag", teacher);
    if (!flag.empty())
        return flag;
    read.m_Teacher = teacher != 0;
    ReadId(arguments, RECORD_UNIQUE_ID, read.m_UniqueId);
    ReadText(arguments, RECORD_ADDRESS, read.m_Address);
    ReadId(arguments, RECORD_MACHINE_ID, read.m_MachineId);
    // The server's "NOID" placeholder for names is shown as it is.
    ReadWideText(arguments, RECORD_COMPUTER_NAME, read.m_ComputerName);
    ReadWideText(arguments, RECORD_USER_NAME, read.m_UserName);
    *this = std::move(read);
    return std::string();
}

QVServerStatus::QVServerStatus() :
    m_Valid(0),
    m_State(SERVER_STOPPED),
    m_Uptime(0),
    m_ReservedNumber(0),
    m_ClientCount(0),
    m_Protocol(0)
{
}

void QVServerStatus::Clear()
{
    m_Clients.clear();
    m_Valid = 0;
    m_State = SERVER_STOPPED;
}

std::string QVServerStatus::ReadHeader(const std::vector<std::string>& arguments)
{
    QVServerStatus read;
    read.m_Uptime = m_Uptime;
    read.m_ReservedNumber = m_ReservedNumber;
    read.m_ClientCount = m_ClientCount;
    read.m_Protocol = m_Protocol;
    int32_t state = m_State;
    const std::string problems[] = {
        ReadNumber(arguments, HEADER_UPTIME, 0, kLongestTime, "the uptime", read.m_Uptime),
        ReadNumber(arguments, HEADER_CLIENT_COUNT, 0, QVProtocol::kMaxClients, "the client count", read.m_ClientCount),
        ReadNumber(arguments, HEADER_PROTOCOL, INT32_MIN, INT32_MAX, "the protocol version", read.m_Protocol),
        // A state no server of this system reports is kept as it came: the panel
        // shows it as unknown.
        ReadNumber(arguments, HEADER_STATE, INT32_MIN, INT32_MAX, "the state", state),
    };
    for (const std::string& problem : problems)
        if (!problem.empty())
            return problem;
    // Not used by this system: kept when it is a number, never a reason to refuse.
    ReadNumber(arguments, HEADER_RESERVED_NUMBER, INT32_MIN, INT32_MAX, "", read.m_ReservedNumber);
    m_Uptime = read.m_Uptime;
    m_ReservedNumber = read.m_ReservedNumber;
    m_ClientCount = read.m_ClientCount;
    m_Protocol = read.m_Protocol;
    m_State = static_cast<QVServerRunState>(state);
    ReadText(arguments, HEADER_RESERVED_TEXT, m_ReservedText);
    ReadText(arguments, HEADER_VERSION_TEXT, m_VersionText);
    return std::string();
}
