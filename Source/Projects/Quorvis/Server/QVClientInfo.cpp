#include "Projects/Quorvis/Server/QVClientInfo.h"

QVClientInfo::QVClientInfo(const KNIPAddr& address, const std::string& uid, int protocol, int connectTime,
                           int clientNumber, const std::string& machineId, const Kel::String& computerName,
                           const Kel::String& userName) :
    m_Address(address),
    m_UID(uid),
    m_MachineID(machineId),
    m_Protocol(protocol),
    m_ConnectTime(connectTime),
    m_ClientNumber(clientNumber),
    m_NextPoll(kNone),
    m_PollDue(kNotFiled),
    m_SilenceCheckDue(kNotFiled),
    m_LastResponse(kNone),
    m_PollCount(0),
    m_ClientId(kNone),
    m_IsTeacher(false),
    m_ComputerName(computerName),
    m_UserName(userName),
    m_IsFrozen(false),
    m_ScoreName()
{
}
