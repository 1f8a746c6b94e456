#include "Projects/ControlPanel/QVServerConnection.h"

#include "Projects/ControlPanel/QVAddressText.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisClientBase.h"
#include "Protocol/QuorvisManager.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Utils/ProtocolErrorCodes.h"

bool SwitchManagedServer(QVControlPanelApp* application, const Kel::String& address, int timeoutSeconds,
                         QVServerStatus& status)
{
    const Kel::String previous = application->GetServerAddress();
    application->SetServerAddress(address);
    application->ConnectToServer();
    application->GetManager()->Refresh(timeoutSeconds);
    application->GetManager()->GetStatus(status);
    if (status.m_Valid && status.m_State != SERVER_STOPPED)
        return true;
    application->SetServerAddress(previous);
    application->ConnectToServer();
    return false;
}

bool IsOtherProtocolVersion(const QVServerStatus& status)
{
    return status.m_Protocol != 0 && status.m_Protocol != QVProtocol::kProtocolVersion;
}

QVServerProbe ProbeServer(const QVServerAddress& address, int timeoutSeconds)
{
    QVServerProbe probe;
    QuorvisManagerClient manager(address);
    // A text no name can have is not looked up.
    const Error connected =
        IsHostNameText(address.GetHost()) ? manager.TryConnect() : QuorvisClientBase::HostNotFound(address.GetHost());
    if (connected.IsError())
    {
        probe.outcome = QVServerProbe::HOST_NOT_FOUND;
        probe.reason = connected.GetDetail();
        return probe;
    }
    // Sent first, so that its answer has the status request's whole wait to come.
    QuorvisClientBase ping(address);
    ping.SendMessage(QVTag::Ping, {});
    manager.GetStatus(probe.status, timeoutSeconds);
    if (probe.status.m_Valid || IsOtherProtocolVersion(probe.status))
    {
        probe.outcome = QVServerProbe::ANSWERED;
        return probe;
    }
    bool pinged = false;
    QVMessage message;
    while (!pinged && ping.HasPendingMessage(0) && ping.GetNextMessage(message))
        pinged = message.GetTag() == QVTag::Ping;
    probe.outcome = pinged ? QVServerProbe::NOT_A_MANAGER : QVServerProbe::NO_ANSWER;
    probe.reason = pinged ? Kel::String(L"This computer is not on the server's manager list")
                          : manager.NoAnswer(PROTOCOL_NOT_CONNECTED, timeoutSeconds).GetDetail();
    return probe;
}
