#include "Projects/Quorvis/Server/Quorvis.h"

#include "Projects/Quorvis/Server/QuorvisLogDownload.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QVStatusRecord.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/ProtocolErrorCodes.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

namespace {
// What a manager hears when the server sends no lines (the reason follows).
const char kNoLogFile[] = "The server has no log file";
const unsigned kHighestOctet = 255;
const int kOctets = 4;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The shape "digits.digits.digits.digits" from position on: true with its four
// parts (each capped just above 255) and position just after it.
bool ReadQuadShape(const std::string& text, size_t& position, unsigned parts[kOctets])
{
    for (int i = 0; i < kOctets; ++i)
    {
        if (i > 0)
        {
            if (position >= text.size() || text[position] != '.')
                return false;
            ++position;
        }
        const size_t start = position;
        unsigned value = 0;
        while (position < text.size() && IsDigit(text[position]))
        {
            value = std::min(value * 10 + static_cast<unsigned>(text[position] - '0'), kHighestOctet + 1);
            ++position;
        }
        if (position == start)
            return false;
        parts[i] = value;
    }
    return true;
}

// What a selector names: every client at an address, the one at an address and
// port, a client id, or nobody (an address out of range).
struct Selector
{
    enum Kind
    {
        ADDRESS,
        ADDRESS_AND_PORT,
        CLIENT_ID,
        NOBODY
    } kind;
    uint32_t address;
    uint16_t port;
    int id;
};

// The first "a.b.c.d" (with withPort, the first "a.b.c.d:port") anywhere in the
// text, as a search would find it. Only a digit that starts a run of digits can
// start one, and each try reads at most four runs: one pass, whatever the text.
bool FindQuad(const std::string& text, bool withPort, Selector& selector)
{
    for (size_t start = 0; start < text.size(); ++start)
    {
        if (!IsDigit(text[start]) || (start > 0 && IsDigit(text[start - 1])))
            continue;
        size_t end = start;
        unsigned parts[kOctets] = {};
        if (!ReadQuadShape(text, end, parts))
            continue;
        size_t portEnd = end + 1;
        while (portEnd < text.size() && IsDigit(text[portEnd]))
            ++portEnd;
        const size_t portDigits = portEnd - end - 1;
        if (withPort && (end >= text.size() || text[end] != ':' || portDigits == 0))
            continue;
        // An address or port out of range names nobody.
        selector.kind = withPort ? Selector::ADDRESS_AND_PORT : Selector::ADDRESS;
        if (std::any_of(parts, parts + kOctets, [](unsigned part) { return part > kHighestOctet; }))
            selector.kind = Selector::NOBODY;
        selector.address = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
        if (withPort)
        {
            const long long port =
                portDigits > QVVariableLimits::kMaxPortDigits ? -1 : ProtocolNumber(text.substr(end + 1, portDigits));
            if (port < 0 || port > QVVariableLimits::kMaxPort)
                selector.kind = Selector::NOBODY;
            selector.port = static_cast<uint16_t>(port);
        }
        return true;
    }
    return false;
}

// An address with a port, else an address, else a client id read as the
// protocol reads numbers.
Selector ParseSelector(const std::string& text)
{
    Selector selector = {Selector::CLIENT_ID, 0, 0, 0};
    if (!FindQuad(text, true, selector) && !FindQuad(text, false, selector))
        selector.id = ProtocolInt(text);
    return selector;
}
} // namespace

// Selectors are client ids, "a.b.c.d" or "a.b.c.d:port"; a name is never looked
// up, so what a datagram says cannot make the server ask a name service. A
// client named by several selectors is chosen once, where it is first named.
std::vector<int> Quorvis::SelectClients(const std::vector<std::string>& selectors)
{
    std::vector<int> ids;
    std::unordered_set<int> chosen;
    const QVClientList::Entries& clients = m_Clients.GetEntries();
    auto choose = [&](int id) {
        if (chosen.insert(id).second)
            ids.push_back(id);
    };
    if (selectors.empty())
    {
        for (const QVClientInfo* client : clients)
            choose(client->m_ClientId);
        return ids;
    }
    for (const std::string& text : selectors)
    {
        const Selector selector = ParseSelector(text);
        if (selector.kind == Selector::CLIENT_ID)
        {
            QVClientInfo* const found = m_Clients.FindById(selector.id);
            if (found)
                choose(found->m_ClientId);
            continue;
        }
        if (selector.kind == Selector::NOBODY)
            continue;
        const KNIPAddr wanted(selector.address, selector.port);
        for (const QVClientInfo* client : clients)
        {
            const bool match = selector.kind == Selector::ADDRESS ? client->m_Address.GetAddress() == selector.address
                                                                  : client->m_Address == wanted;
            if (match)
                choose(client->m_ClientId);
        }
    }
    return ids;
}

void Quorvis::ActOnSelectedClients(const KNIPAddr& sender, const std::vector<std::string>& selectors,
                                   const std::function<void(QVClientInfo&)>& act)
{
    for (const int id : SelectClients(selectors))
    {
        // A client chosen twice is gone the second time.
        QVClientInfo* const client = m_Clients.FindById(id);
        if (!client)
            continue;
        SendMessage(
            sender, QVTag::StatusClientRecord,
            {QVStatusRecord::ActedOnLine(client->m_Address.GetText(true), client->m_NextPoll, client->m_LastResponse)});
        act(*client);
    }
    SendMessage(sender, QVTag::Acknowledgement, {});
}

void Quorvis::KickSelectedClients(const KNIPAddr& sender, const std::vector<std::string>& selectors)
{
    LogLine("Received management kick request ", sender, kLogEvent);
    ActOnSelectedClients(sender, selectors, [this](QVClientInfo& client) { KickClient(&client); });
}

void Quorvis::WarnSelectedClients(const KNIPAddr& sender, const std::string& message,
                                  const std::vector<std::string>& selectors)
{
    LogLine("Received management warn request " + message, sender, kLogEvent);
    ActOnSelectedClients(sender, selectors, [&](QVClientInfo& client) {
        SendMessage(client.m_Address, QVTag::Warning, {message});
        LogLine("Warned Client id " + std::to_string(client.m_ClientId), client.m_Address, kLogEvent);
    });
}

void Quorvis::SendLogData(const KNIPAddr& sender, int firstLine)
{
    QuorvisLogger* logger = m_Logger.Get();
    // The log goes over the link its manager asked for, from the line it asks for.
    if (!m_Relay->HasManagerLink(sender) || !logger)
        return;

    // The files as they stand now, read as the manager takes them: the server
    // never holds the log, nor waits for it to be read. A first line past the end
    // is answered at once with an empty frame: the log the manager was reading has
    // been emptied since, and it reads it again from line 1.
    std::vector<QuorvisLogger::KeptFile> files;
    std::string reason;
    if (!logger->GetKeptFiles(files, reason))
    {
        RefuseLogDownload(sender, kNoLogFile, reason);
        return;
    }
    m_Relay->SendToManager(std::unique_ptr<QuorvisLogDownload>(
        new QuorvisLogDownload(std::move(files), logger->GetEmptyings(), firstLine)));
}

void Quorvis::OpenLogLink(const KNIPAddr& sender)
{
    QuorvisLogger* logger = m_Logger.Get();
    if (!logger || !logger->IsOpen())
        m_Relay->OpenManagerLink(sender, kNoLogFile, logger ? logger->GetFailure() : std::string());
    else
        m_Relay->OpenManagerLink(sender);
}

void Quorvis::RefuseLogDownload(const KNIPAddr& sender, const std::string& message, const std::string& reason)
{
    LogLine("Refused log download: " + message + (reason.empty() ? "" : " (" + reason + ")"), sender, kLogEvent);
    m_Relay->CloseManagerLink();
}
