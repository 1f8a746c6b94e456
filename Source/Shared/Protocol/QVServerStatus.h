#pragma once

// A server's status as its answer to a status request describes it: the
// header's fields and one entry per connected client.

#include "Protocol/QVServerVariables.h"
#include "Utils/KelString.h"

#include <cstdint>
#include <string>
#include <vector>

// One client as the server describes it.
class QVStatusClientInfo
{
public:
    QVStatusClientInfo();

    // Fills the entry from a status record's arguments, which must be at least the
    // ten a server writes, their numbers strictly so. "NOID" ids read as empty.
    // Empty when read; otherwise what is wrong with the record, which then
    // changes nothing.
    std::string ReadRecord(const std::vector<std::string>& arguments);

    // 1 and up.
    int32_t m_Id;
    std::string m_UniqueId;
    std::string m_MachineId;
    Kel::String m_ComputerName;
    Kel::String m_UserName;
    // "a.b.c.d(port)".
    std::string m_Address;
    // 0 to 2^31 - 1.
    int32_t m_ConnectedSeconds;
    // Server times (seconds since the server started), 0 to 2^31 - 1; -1 when none.
    // Differences of two times need more than 32 bits.
    int32_t m_NextPoll;
    int32_t m_LastResponse;
    bool m_Teacher;
};

class QVServerStatus
{
public:
    QVServerStatus();

    // Empties the client list and sets valid and state to 0; the other fields
    // keep their values.
    void Clear();
    // Reads a status header's arguments, their numbers strictly; missing ones
    // leave their fields. Empty when read; otherwise what is wrong with the
    // header, which then changes nothing.
    std::string ReadHeader(const std::vector<std::string>& arguments);

    // 1 once a header was read and the checks after reading passed.
    int32_t m_Valid;
    // SERVER_STOPPED also when none was read; a number that names no state as it came.
    QVServerRunState m_State;
    // Seconds since the server started: 0 to 2^31 - 1.
    int32_t m_Uptime;
    int32_t m_ReservedNumber;
    // 0 to QVProtocol::kMaxClients (100,000).
    int32_t m_ClientCount;
    std::string m_ReservedText;
    std::string m_VersionText;
    int32_t m_Protocol;
    std::vector<QVStatusClientInfo> m_Clients;
};
