#include "Projects/ControlPanel/QVClientOperations.h"

#include "Gui/Windows/GuiWindow.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Utils/Error.h"
#include "Utils/ErrorTranslator.h"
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

bool ReportRequestResult(GuiWindow* parent, const Error& result)
{
    if (!result.IsError())
        return true;
    if (parent)
        parent->ShowMessage(ErrorTranslator::GetTranslator().Translate(result));
    return false;
}

bool WarnClients(GuiWindow* parent, QuorvisManagerClient* client, const Kel::String& message,
                 const std::vector<std::string>& selectors)
{
    if (client == nullptr)
        return false;
    return ReportRequestResult(parent, client->WarnClients(ToUTF8(message), selectors));
}
