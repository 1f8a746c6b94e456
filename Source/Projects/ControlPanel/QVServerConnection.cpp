#include "Projects/ControlPanel/QVServerConnection.h"

#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisManager.h"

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
