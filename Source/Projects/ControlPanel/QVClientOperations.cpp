#include "Projects/ControlPanel/QVClientOperations.h"

#include "Protocol/QVServerStatus.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Utils/StdStringFunctions.h"

#include <string>
#include <vector>

int CloseAllClients(QuorvisManagerClient* client, const QVServerStatus& status)
{
    if (client == nullptr)
        return 0;
    std::vector<std::string> ids;
    ids.reserve(status.m_Clients.size());
    for (const QVStatusClientInfo& info : status.m_Clients)
        ids.push_back(StringFromUInt(static_cast<unsigned int>(info.m_Id)));
    client->CloseClients(ids);
    return static_cast<int>(ids.size());
}
