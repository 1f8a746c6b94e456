/*
 * Builds a record that is not yet listed or filed: id, next poll and last answer start at kNone
 * and both filed seconds at kNotFiled, until QVClientList::Add gives the id and files the first
 * poll.
 */
#include "Projects/Quorvis/Server/QVClientInfo.h"

QVClientInfo::QVClientInfo(const KNIPAddr& address, const std::string& uid, int protocol, int connectTime,
                           int clientNumber, const std::string& machineId, const std::string& computerName,
                           const std::string& userName) :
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
    m_ComputerName(computerName),
    m_UserName(userName),
    m_ScoreName(),
    m_IsTeacher(false),
    m_IsFrozen(false)
{
}
