#pragma once

#include <cstddef>
#include <cstdint>
#include <netinet/in.h>

// An IPv4 address with a port, laid out exactly as the system's sockaddr_in so
// that it goes to the socket calls unchanged. Copied by value.
//
// Texts returned by the queries live in per-thread buffers that the next call of
// the same query on the same thread overwrites: copy them at once.
class KNIPAddr
{
public:
    static constexpr int kMaxHostText = 255;   // longest host part of a parsed text
    static constexpr int kMaxPortText = 23;    // longest port part of a parsed text
    static constexpr int kMaxOwnHostName = 60; // own host name used for a null host

    // 0.0.0.0, port 0.
    KNIPAddr();
    // 0.0.0.0 (any local address) with the port.
    explicit KNIPAddr(uint16_t port);
    // Address and port in host byte order.
    KNIPAddr(uint32_t address, uint16_t port);
    // Resolves the host text (null: this machine's name): a dotted quad is taken as
    // it is, anything else is looked up by name. The port is kept modulo 65536.
    // A name no look-up found raises KNException kResolveOperation; one the name
    // server did not answer for (it may exist) raises kNameServerOperation.
    KNIPAddr(const char* host, int port);
    // "host:port" or "host(port)"; any other text gives 0.0.0.0 port 0.
    // The host part is resolved as above.
    explicit KNIPAddr(const char* hostAndPort);

    // Same family, port and address; the remaining bytes are ignored.
    bool operator==(const KNIPAddr& other) const;
    bool operator!=(const KNIPAddr& other) const { return !(*this == other); }

    // Reverse lookup of the address; the empty text when it fails.
    const char* GetHostName() const;

    // The name look-ups every resolve and GetHostName go through, getaddrinfo's and
    // getnameinfo's codes for an answer (0: found). A look-up may take as long as the
    // system's name server lets it: callers that must not wait call from a thread of
    // their own. Tests replace them to stand for a name server that never answers or a
    // name that does not exist, without asking any real one; null restores the
    // system's. Each setter returns the look-up it replaced.
    using NameLookUp = int (*)(const char* host, in_addr& found);
    using AddressLookUp = int (*)(const sockaddr_in& address, char* name, size_t size);
    static NameLookUp SetNameLookUp(NameLookUp lookUp);
    static AddressLookUp SetAddressLookUp(AddressLookUp lookUp);
    // "a.b.c.d".
    const char* GetAddressText() const;
    // "a.b.c.d(port)" when parenthesised, else "a.b.c.d:port".
    const char* GetText(bool parenthesised) const;

    uint16_t GetPort() const;    // host byte order
    uint32_t GetAddress() const; // host byte order
    void SetPort(uint16_t port);

    const sockaddr* GetSockAddr() const { return reinterpret_cast<const sockaddr*>(&m_Addr); }
    sockaddr* GetSockAddr() { return reinterpret_cast<sockaddr*>(&m_Addr); }
    const sockaddr_in& GetSockAddrIn() const { return m_Addr; }
    static socklen_t GetSockAddrSize() { return sizeof(sockaddr_in); }

private:
    void Resolve(const char* host, int port);

    sockaddr_in m_Addr;
};

static_assert(sizeof(KNIPAddr) == sizeof(sockaddr_in), "KNIPAddr must be a sockaddr_in");
