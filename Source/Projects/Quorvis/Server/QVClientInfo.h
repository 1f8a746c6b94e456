#pragma once

// One connected program copy as the server knows it. Times are server times
// (whole seconds since the server object was made).

#include "Projects/Quorvis/Server/QuorvisRequestBudget.h"
#include "Utils/Network/KNIPAddr.h"

#include <cstdint>
#include <string>

class QVClientInfo
{
public:
    // "Not yet": no poll scheduled, no answer heard, no id given.
    static constexpr int kNone = -1;
    // The filed seconds of a record not filed (QVClientList).
    static constexpr int kNotFiled = INT32_MAX;

    // The names are UTF-8, as the server sends them on.
    QVClientInfo(const KNIPAddr& address, const std::string& uid, int protocol, int connectTime, int clientNumber,
                 const std::string& machineId, const std::string& computerName, const std::string& userName);
    QVClientInfo(const QVClientInfo& other) = default;
    QVClientInfo& operator=(const QVClientInfo& other) = default;
    ~QVClientInfo() = default;

    KNIPAddr m_Address;
    std::string m_UID;
    std::string m_MachineID;
    int m_Protocol;
    int m_ConnectTime;
    int m_ClientNumber;
    int m_NextPoll;
    // The seconds the client list filed the record under: its next poll, and the
    // next look at its silence; kNotFiled when it is not.
    int m_PollDue;
    int m_SilenceCheckDue;
    int m_LastResponse;
    int m_PollCount;
    int m_ClientId;
    // The names as UTF-8, the form every reply sends them in: a short name lies
    // within the record, where a wide string costs a block of four bytes a
    // character for each (a server of 100,000 clients holds 300,000 of them).
    std::string m_ComputerName;
    std::string m_UserName;
    std::string m_ScoreName;
    // The server's address the client's datagrams last came to (0 until known): its
    // polls and notices leave from there, the address the client knows the server by.
    uint32_t m_LocalAddress = 0;
    bool m_IsTeacher;
    bool m_IsFrozen;
    // What its classroom requests may still cost this second (QuorvisRequestBudget).
    QuorvisRequestBudget::Allowance m_RequestAllowance;
};
