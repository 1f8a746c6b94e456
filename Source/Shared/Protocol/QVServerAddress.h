#pragma once

#include <string>

// The address of one server: a host (dotted quad or name) and a port.
class QVServerAddress
{
public:
    QVServerAddress(); // 127.0.0.1, 7312
    // "host[:port]": the text before the first ":" is the host, the text after it
    // read as a protocol number the port; without ":" the port is 7312.
    explicit QVServerAddress(const std::string& text);
    QVServerAddress(const std::string& host, int port);

    const std::string& GetHost() const { return m_Host; }
    int GetPort() const { return m_Port; }

private:
    std::string m_Host;
    int m_Port;
};
