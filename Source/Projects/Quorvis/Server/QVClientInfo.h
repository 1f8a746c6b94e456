#pragma once

// One connected program copy as the server knows it. Times are server times
// (whole seconds since the server object was made).

#include "Projects/Quorvis/Server/QuorvisRequestBudget.h"
#include "Utils/KelString.h"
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

    QVClientInfo(const KNIPAddr& address, const std::string& uid, int protocol, int connectTime, int clientNumber,
                 const std::string& machineId, const Kel::String& computerName, const Kel::String& userName);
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
    bool m_IsTeacher;
    Kel::String m_ComputerName;
    Kel::String m_UserName;
    bool m_IsFrozen;
    Kel::String m_ScoreName;
    // The server's address the client's datagrams last came to (0 until known): its
    // polls and notices leave from there, the address the client knows the server by.
    uint32_t m_LocalAddress = 0;
    // What its classroom requests may still cost this second (QuorvisRequestBudget).
    QuorvisRequestBudget::Allowance m_RequestAllowance;
};
