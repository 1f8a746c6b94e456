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

    // Fills the entry from a status record's arguments; arguments the record
    // lacks leave their fields as they were. "NOID" ids read as empty.
    void ReadRecord(const std::vector<std::string>& arguments);

    int32_t m_Id;
    std::string m_UniqueId;
    std::string m_MachineId;
    Kel::String m_ComputerName;
    Kel::String m_UserName;
    // "a.b.c.d(port)".
    std::string m_Address;
    int32_t m_ConnectedSeconds;
    // Server times (seconds since the server started); -1 when none.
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
    // Reads a status header's arguments; missing ones leave their fields.
    void ReadHeader(const std::vector<std::string>& arguments);

    // 1 once a header was read and the checks after reading passed.
    int32_t m_Valid;
    // SERVER_STOPPED also when none was read; a number that names no state as it came.
    QVServerRunState m_State;
    int32_t m_Uptime;
    int32_t m_ReservedNumber;
    int32_t m_ClientCount;
    std::string m_ReservedText;
    std::string m_VersionText;
    int32_t m_Protocol;
    std::vector<QVStatusClientInfo> m_Clients;
};
