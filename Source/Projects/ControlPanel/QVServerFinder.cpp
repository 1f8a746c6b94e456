#include "Projects/ControlPanel/QVServerFinder.h"

#include "Gui/Windows/GuiWindow.h"
#include "Projects/ControlPanel/ChooseServerDialog.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVAddressText.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVFailureReport.h"
#include "Projects/ControlPanel/QVServerConnection.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisClient.h"
#include "Protocol/QuorvisClientBase.h"
#include "Utils/Network/KNException.h"
#include "Utils/Network/KNIPAddr.h"
#include "Utils/ResId.h"

#include <cstdlib>

namespace QVServerFinder {

const char kAddressVariable[] = "QV_DISCOVERY_ADDRESS";
const char kPortVariable[] = "QV_DISCOVERY_PORT";
const char kDefaultAddress[] = "255.255.255.255";

namespace {

// The answers of the one-server question.
const int kAnswerYes = 0;

int ParsePort(const char* text)
{
    const Kel::String port = FromUTF8(text);
    return IsValidPortText(port) ? std::atoi(text) : -1;
}

} // namespace

Target GetTarget()
{
    Target target{kDefaultAddress, kDefaultPort};
    const char* address = std::getenv(kAddressVariable);
    if (address && *address)
        target.address = address;
    const char* port = std::getenv(kPortVariable);
    if (port && *port)
        target.port = ParsePort(port);
    return target;
}

std::vector<std::string> Discover(const Target& target)
{
    if (target.port < QVVariableLimits::kMinPort || target.port > QVVariableLimits::kMaxPort)
        return {};
    // The answers are collected beside the GUI thread: the window stays painted.
    return RunBesideEvents<std::vector<std::string>>([target]() -> std::vector<std::string> {
        try
        {
            return QuorvisClient::DiscoverServers(target.address, target.port, kCollectSeconds);
        }
        catch (const KNException&)
        {
            // No socket or no such target: as if nobody answered.
            return {};
        }
    });
}

Kel::String DisplayText(const std::string& found)
{
    // Only a dotted address is looked up: a found text that names a host some other way
    // is shown as it is, and never sends the panel out to resolve it.
    const Kel::String host = HostWithoutPort(FromUTF8(found));
    std::string name;
    if (IsDottedAddress(host))
        name = KNIPAddr(ToUTF8(host).c_str(), 0).GetHostName();
    return FromUTF8(found + " (" + name + ")");
}

bool ChooseAndConnect(QVControlPanelApp* application, GuiWindow* page, GuiWindow* sheet, const Target& target,
                      const std::vector<std::string>& found)
{
    // The names are looked up beside the GUI thread: a slow name server only delays them.
    std::vector<Kel::String> texts = RunBesideEvents<std::vector<Kel::String>>([found] {
        std::vector<Kel::String> shown;
        for (const std::string& text : found)
            shown.push_back(DisplayText(text));
        return shown;
    });
    int chosen = -1;
    if (found.empty())
    {
        page->ShowMessage(Kel::String(ResId(ControlPanelString::IDS_NO_SERVERS_FOUND)));
    }
    else if (found.size() == 1)
    {
        if (page->AskYesNoCancel(Kel::String(ResId(ControlPanelString::IDS_ONE_SERVER_FOUND), texts[0])) == kAnswerYes)
            chosen = 0;
    }
    else
    {
        ChooseServerDialog dialog(sheet, &texts);
        if (dialog.DoModal())
            chosen = dialog.GetSelectedIndex();
    }
    if (chosen < 0 || chosen >= static_cast<int>(found.size()))
        return false;

    const Kel::String host = HostWithoutPort(FromUTF8(found[static_cast<size_t>(chosen)]));
    const Kel::String address = host + Kel::String(L":") + Kel::String::FromInt(target.port);
    QVServerProbe probe;
    // Discovery gives dotted addresses; any other host is refused, never looked up.
    if (IsDottedAddress(host))
    {
        probe = ProbeBesideEvents(QVServerAddress(ToUTF8(host), target.port), kReplyTimeoutSeconds);
    }
    else
    {
        probe.outcome = QVServerProbe::HOST_NOT_FOUND;
        probe.reason = QuorvisClientBase::HostNotFound(ToUTF8(host)).GetDetail();
    }
    if (SwitchManagedServer(application, address, probe))
        return true;
    ShowFailure(page, DescribeProbeFailure(probe));
    return false;
}

} // namespace QVServerFinder
