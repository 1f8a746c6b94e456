// Server discovery: one PING2 broadcast, then the answers of every server whose
// protocol range holds ours.
#include "Protocol/QuorvisClient.h"

#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/Network/KNIPAddr.h"
#include "Utils/Network/SimpleUDPSocket.h"
#include "Utils/TimeServices.h"

std::vector<std::string> QuorvisClient::DiscoverServers(const Kel::String& address, int port, unsigned seconds)
{
    return DiscoverServers(ToUTF8(address), port, seconds);
}

// Returns the address text of each matching answer in order of arrival. Duplicates are not
// filtered, so a server that answers twice is listed twice.
std::vector<std::string> QuorvisClient::DiscoverServers(const std::string& address, int port, unsigned seconds)
{
    std::vector<std::string> servers;
    SimpleUDPSocket socket;
    socket.EnableBroadcast();
    KNIPAddr target(address.c_str(), port);
    std::vector<unsigned char> probe;
    AppendTextWithNul(probe, QVTag::Ping2);
    socket.SendBytes(probe, &target);

    // Polls are counted, not timed; each reads at most one datagram.
    const uint64_t polls = (static_cast<uint64_t>(seconds) * 1000 + QVProtocol::kDiscoveryPollMilliseconds - 1) /
                           QVProtocol::kDiscoveryPollMilliseconds;
    // The division above rounds up, so a part interval still gets a poll; with seconds 0 there are
    // no polls and the list is empty.
    for (uint64_t poll = 0; poll < polls; ++poll)
    {
        // The pause comes before every poll but the first, and is the loop's only wait, since
        // WaitForData(0) returns at once.
        if (poll > 0)
            SleepMilliseconds(QVProtocol::kDiscoveryPollMilliseconds);
        if (!socket.WaitForData(0))
            continue;
        std::vector<std::string> answer;
        KNIPAddr sender;
        if (socket.ReceiveStrings(answer, &sender, 0) <= 0)
            continue;
        // Fields 1 and 2 are the lowest and highest protocol the server takes. The size test must
        // come first, as shorter answers lack them.
        if (answer.size() >= 3 && answer[0] == QVTag::Ping2 &&
            ProtocolNumber(answer[2]) >= QVProtocol::kProtocolVersion &&
            ProtocolNumber(answer[1]) <= QVProtocol::kProtocolVersion)
            servers.push_back(sender.GetText(true));
    }
    socket.GetSocket().Close();
    return servers;
}
