#include "Protocol/QVServerStatus.h"

#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVStatusRecord.h"
#include "Protocol/SerialiseMessage.h"

namespace {

using namespace QVStatusRecord;

void ReadNumber(const std::vector<std::string>& arguments, size_t index, int32_t& field)
{
    if (index < arguments.size())
        field = ProtocolInt(arguments[index]);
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

void QVStatusClientInfo::ReadRecord(const std::vector<std::string>& arguments)
{
    ReadNumber(arguments, RECORD_ID, m_Id);
    ReadId(arguments, RECORD_UNIQUE_ID, m_UniqueId);
    ReadText(arguments, RECORD_ADDRESS, m_Address);
    ReadNumber(arguments, RECORD_CONNECTED_SECONDS, m_ConnectedSeconds);
    ReadNumber(arguments, RECORD_NEXT_POLL, m_NextPoll);
    ReadNumber(arguments, RECORD_LAST_RESPONSE, m_LastResponse);
    ReadId(arguments, RECORD_MACHINE_ID, m_MachineId);
    if (RECORD_TEACHER < arguments.size())
        m_Teacher = ProtocolNumber(arguments[RECORD_TEACHER]) != 0;
    // The server's "NOID" placeholder for names is shown as it is.
    ReadWideText(arguments, RECORD_COMPUTER_NAME, m_ComputerName);
    ReadWideText(arguments, RECORD_USER_NAME, m_UserName);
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

void QVServerStatus::ReadHeader(const std::vector<std::string>& arguments)
{
    ReadNumber(arguments, HEADER_UPTIME, m_Uptime);
    ReadNumber(arguments, HEADER_RESERVED_NUMBER, m_ReservedNumber);
    ReadNumber(arguments, HEADER_CLIENT_COUNT, m_ClientCount);
    ReadText(arguments, HEADER_RESERVED_TEXT, m_ReservedText);
    ReadText(arguments, HEADER_VERSION_TEXT, m_VersionText);
    ReadNumber(arguments, HEADER_PROTOCOL, m_Protocol);
    int32_t state = m_State;
    ReadNumber(arguments, HEADER_STATE, state);
    m_State = static_cast<QVServerRunState>(state);
}
