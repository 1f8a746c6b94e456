/*
 * Builds a server's host and port from defaults, from one text split at its first colon, or from
 * given values.
 */
#include "Protocol/QVServerAddress.h"

#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"

QVServerAddress::QVServerAddress() : m_Host(QVProtocol::kDefaultHost), m_Port(QVProtocol::kDefaultPort)
{
}

QVServerAddress::QVServerAddress(const std::string& text) : QVServerAddress()
{
    size_t colon = text.find(':');
    if (colon == std::string::npos)
    {
        m_Host = text;
        return;
    }
    // Text such as ":80" gives an empty host, not the default one.
    m_Host = text.substr(0, colon);
    m_Port = ProtocolInt(text.substr(colon + 1));
}

QVServerAddress::QVServerAddress(const std::string& host, int port) : m_Host(host), m_Port(port)
{
}
