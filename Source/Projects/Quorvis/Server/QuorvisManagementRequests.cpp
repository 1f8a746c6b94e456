#include "Projects/Quorvis/Server/Quorvis.h"

#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/Network/KNException.h"
#include "Utils/Network/SimpleTCPSocket.h"

#include <cstdio>
#include <fstream>
#include <regex>

namespace {
const int kLogTransferLevel = 2;
const unsigned kHighestOctet = 255;
const unsigned kHighestPort = 65535;
const int kOctets = 4;

// A dotted quad in host byte order; false when a part is not 0..255.
bool ParseDottedQuad(const std::string& text, uint32_t& address)
{
    unsigned parts[kOctets] = {};
    size_t position = 0;
    for (int i = 0; i < kOctets; ++i)
    {
        if (i > 0)
        {
            if (position >= text.size() || text[position] != '.')
                return false;
            ++position;
        }
        const size_t start = position;
        unsigned long long value = 0;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9')
        {
            value = value * 10 + static_cast<unsigned>(text[position] - '0');
            if (value > kHighestOctet)
                return false;
            ++position;
        }
        if (position == start)
            return false;
        parts[i] = static_cast<unsigned>(value);
    }
    address = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
    return position == text.size();
}

// "Client:a.b.c.d(port) (next poll,last answer)\n".
std::string ClientRecordLine(const QVClientInfo& client)
{
    return std::string("Client:") + client.m_Address.GetText(true) + " (" + std::to_string(client.m_NextPoll) + "," +
           std::to_string(client.m_LastResponse) + ")\n";
}
} // namespace

// Selectors are client ids, "a.b.c.d" or "a.b.c.d:port"; a name is never looked
// up, so what a datagram says cannot make the server ask a name service.
std::vector<int> Quorvis::SelectClients(const std::vector<std::string>& selectors)
{
    static const std::regex addressAndPort(R"(([0-9]+\.[0-9]+\.[0-9]+\.[0-9]+):([0-9]+))");
    static const std::regex addressOnly(R"(([0-9]+\.[0-9]+\.[0-9]+\.[0-9]+))");

    std::vector<int> ids;
    const QVClientList::Entries& clients = m_Clients.GetEntries();
    if (selectors.empty())
    {
        for (const QVClientInfo* client : clients)
            ids.push_back(client->m_ClientId);
        return ids;
    }
    for (const std::string& selector : selectors)
    {
        std::smatch match;
        uint32_t address = 0;
        if (std::regex_search(selector, match, addressAndPort))
        {
            const std::string portText = match[2].str();
            const unsigned long long port = ProtocolNumber(portText);
            // A quad or port out of range names no client.
            if (!ParseDottedQuad(match[1].str(), address) || portText.size() > 5 || port > kHighestPort)
                continue;
            const KNIPAddr wanted(address, static_cast<uint16_t>(port));
            for (const QVClientInfo* client : clients)
                if (client->m_Address == wanted)
                    ids.push_back(client->m_ClientId);
        }
        else if (std::regex_search(selector, match, addressOnly))
        {
            if (!ParseDottedQuad(match[1].str(), address))
                continue;
            for (const QVClientInfo* client : clients)
                if (client->m_Address.GetAddress() == address)
                    ids.push_back(client->m_ClientId);
        }
        else
        {
            const QVClientList::Position found = m_Clients.FindById(ProtocolInt(selector));
            if (found != m_Clients.End())
                ids.push_back((*found)->m_ClientId);
        }
    }
    return ids;
}

void Quorvis::KickSelectedClients(const KNIPAddr& sender, const std::vector<std::string>& selectors)
{
    LogLine("Received management kick request ", sender, kLogEvent);
    for (const int id : SelectClients(selectors))
    {
        // A client chosen twice is gone the second time.
        const QVClientList::Position found = m_Clients.FindById(id);
        if (found == m_Clients.End())
            continue;
        QVClientInfo* client = *found;
        SendMessage(sender, QVTag::StatusClientRecord, {ClientRecordLine(*client)});
        KickClient(client);
    }
    SendMessage(sender, QVTag::Acknowledgement, {});
}

void Quorvis::WarnSelectedClients(const KNIPAddr& sender, const std::string& message,
                                  const std::vector<std::string>& selectors)
{
    LogLine("Received management warn request " + message, sender, kLogEvent);
    for (const int id : SelectClients(selectors))
    {
        const QVClientList::Position found = m_Clients.FindById(id);
        if (found == m_Clients.End())
            continue;
        QVClientInfo* client = *found;
        SendMessage(sender, QVTag::StatusClientRecord, {ClientRecordLine(*client)});
        SendMessage(client->m_Address, QVTag::Warning, {message});
        LogLine("Warned Client id " + std::to_string(id), client->m_Address, kLogEvent);
    }
    SendMessage(sender, QVTag::Acknowledgement, {});
}

void Quorvis::SendLogData(const KNIPAddr& sender, int firstLine)
{
    SimpleTCPSocket* link = m_StreamLink.Get();
    QuorvisLogger* logger = m_Logger.Get();
    if (!link || !logger)
        return;

    std::string payload;
    int taken = 0;
    std::ifstream file(logger->GetFileSystemPath(), std::ios::in | std::ios::binary);
    if (file.is_open() && file.peek() != std::ifstream::traits_type::eof())
    {
        // Lines numbered from 1; a file that ends with a line break yields one
        // last empty line, counted like the others.
        std::string line;
        int number = 0;
        bool atEnd = false;
        while (!atEnd)
        {
            if (!std::getline(file, line))
            {
                line.clear();
                atEnd = true;
            }
            ++number;
            if (number >= firstLine)
            {
                if (taken > 0)
                    payload += '\n';
                payload += line;
                ++taken;
            }
        }
    }
    // Nothing to send: the link stays for a close request or the next transfer.
    if (taken == 0)
        return;

    char text[96];
    std::snprintf(text, sizeof(text), "Sending log file data, length: %d, lines: %d", static_cast<int>(payload.size()),
                  taken);
    LogLine(text, sender, kLogTransferLevel);
    try
    {
        link->SendFramedMessage(std::vector<unsigned char>(payload.begin(), payload.end()));
    }
    catch (const KNException& e)
    {
        LogLine(std::string("Error sending log file data: ") + e.GetText(), sender, kLogEvent);
    }
    CloseStreamLink();
}
