/*
 * Turns host texts, numbers and ports into IPv4 socket addresses and back into text. The
 * constructors that take a host clear the structure and then run Resolve, which tries the
 * dotted-quad form before it asks a name look-up. Both look-ups are called through process-wide
 * function pointers that can be swapped while threads run. Address and port are kept in network
 * byte order, so values are converted on their way in and out.
 */
#include "Utils/Network/KNIPAddr.h"

#include "Utils/Network/KNException.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const size_t kHostNameBufferSize = 256;
const size_t kAddressTextBufferSize = 64;
const size_t kTextBufferSize = 64;

// One buffer per query and thread, so that threads may call the queries freely.
thread_local char t_HostNameBuffer[kHostNameBufferSize];
thread_local char t_AddressTextBuffer[kAddressTextBufferSize];
thread_local char t_TextBuffer[kTextBufferSize];

void ClearAddr(sockaddr_in& addr)
{
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
}

int SystemNameLookUp(const char* host, in_addr& result)
{
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    const int code = ::getaddrinfo(host, nullptr, &hints, &list);
    if (code != 0)
        return code;
    // Remains the answer when the list holds no usable IPv4 entry, so a code of 0 implies that
    // result was filled in.
    int found = EAI_NONAME;
    for (addrinfo* entry = list; entry != nullptr; entry = entry->ai_next)
    {
        if (entry->ai_family == AF_INET && entry->ai_addr != nullptr)
        {
            // Copied by value, because freeaddrinfo below releases the memory entry points into.
            result = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
            found = 0;
            break;
        }
    }
    ::freeaddrinfo(list);
    return found;
}

int SystemAddressLookUp(const sockaddr_in& address, char* name, size_t size)
{
    // NI_NAMEREQD: no reverse entry gives no name, not the dotted quad.
    return ::getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof(address), name,
                         static_cast<socklen_t>(size), nullptr, 0, NI_NAMEREQD);
}

// Atomic because a setter may run while another thread resolves. Neither pointer is ever null,
// since the setters store the system function instead.
std::atomic<KNIPAddr::NameLookUp> g_NameLookUp{SystemNameLookUp};
std::atomic<KNIPAddr::AddressLookUp> g_AddressLookUp{SystemAddressLookUp};
} // namespace

KNIPAddr::NameLookUp KNIPAddr::SetNameLookUp(NameLookUp lookUp)
{
    return g_NameLookUp.exchange(lookUp ? lookUp : SystemNameLookUp);
}

KNIPAddr::AddressLookUp KNIPAddr::SetAddressLookUp(AddressLookUp lookUp)
{
    return g_AddressLookUp.exchange(lookUp ? lookUp : SystemAddressLookUp);
}

KNIPAddr::KNIPAddr()
{
    ClearAddr(m_Addr);
}

KNIPAddr::KNIPAddr(uint16_t port)
{
    ClearAddr(m_Addr);
    m_Addr.sin_port = htons(port);
    m_Addr.sin_addr.s_addr = htonl(INADDR_ANY);
}

KNIPAddr::KNIPAddr(uint32_t address, uint16_t port)
{
    ClearAddr(m_Addr);
    m_Addr.sin_port = htons(port);
    m_Addr.sin_addr.s_addr = htonl(address);
}

KNIPAddr::KNIPAddr(const char* host, int port)
{
    ClearAddr(m_Addr);
    Resolve(host, port);
}

KNIPAddr::KNIPAddr(const char* hostAndPort)
{
    ClearAddr(m_Addr);
    if (hostAndPort == nullptr)
        return;
    const std::string text(hostAndPort);
    std::string host;
    std::string port;
    // The first colon decides, and parentheses count only when there is none: "a(1):2" gives host
    // "a(1)" and port 2.
    const size_t colon = text.find(':');
    const size_t open = text.find('(');
    const size_t close = text.find(')');
    if (colon != std::string::npos)
    {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    else if (open != std::string::npos && close != std::string::npos && open < close)
    {
        host = text.substr(0, open);
        // For "host(80)" open is 4 and close is 7, so 7 - 4 - 1 = 2 characters are taken. Text
        // after the closing parenthesis is ignored.
        port = text.substr(open + 1, close - open - 1);
    }
    else
    {
        return; // no port form: 0.0.0.0 port 0
    }
    // The parts are cut to the lengths the text form allows.
    if (host.size() > static_cast<size_t>(kMaxHostText))
        host.resize(kMaxHostText);
    if (port.size() > static_cast<size_t>(kMaxPortText))
        port.resize(kMaxPortText);
    // atoi gives 0 for an empty or non-numeric port and stops at the first other character, so
    // "80x" gives 80.
    Resolve(host.c_str(), std::atoi(port.c_str()));
}

void KNIPAddr::Resolve(const char* host, int port)
{
    char ownName[kMaxOwnHostName + 1];
    if (host == nullptr)
    {
        // The buffer is one byte longer than the size given to gethostname, so the zeroing
        // guarantees a terminator even when the name is cut.
        std::memset(ownName, 0, sizeof(ownName));
        ::gethostname(ownName, kMaxOwnHostName);
        host = ownName;
    }
    m_Addr.sin_port = htons(static_cast<uint16_t>(port));

    const in_addr_t quad = ::inet_addr(host);
    if (quad != 0 && quad != INADDR_NONE)
    {
        m_Addr.sin_addr.s_addr = quad;
        return;
    }
    in_addr found;
    // A look-up can fail without setting errno; clearing it keeps a leftover number from an
    // earlier call out of the exception.
    errno = 0;
    const int code = g_NameLookUp.load()(host, found);
    // EAI_AGAIN: the name server gave no answer in time; the name may exist.
    if (code == EAI_AGAIN)
        KN_THROW(kNameServerOperation, 0);
    if (code != 0)
        KN_THROW(kResolveOperation, errno);
    m_Addr.sin_addr = found;
}

bool KNIPAddr::operator==(const KNIPAddr& other) const
{
    return m_Addr.sin_family == other.m_Addr.sin_family && m_Addr.sin_port == other.m_Addr.sin_port &&
           m_Addr.sin_addr.s_addr == other.m_Addr.sin_addr.s_addr;
}

const char* KNIPAddr::GetHostName() const
{
    // Emptied first, so a failed look-up does not return the name from an earlier call.
    t_HostNameBuffer[0] = '\0';
    char found[NI_MAXHOST] = {};
    if (g_AddressLookUp.load()(m_Addr, found, sizeof(found)) == 0)
    {
        // A replaced look-up might fill the whole array without a terminator, and strncpy must
        // find one.
        found[sizeof(found) - 1] = '\0';
        std::strncpy(t_HostNameBuffer, found, kHostNameBufferSize - 1); // cut to 255 characters
        t_HostNameBuffer[kHostNameBufferSize - 1] = '\0';
    }
    return t_HostNameBuffer;
}

const char* KNIPAddr::GetAddressText() const
{
    // In network order the first octet lies at the lowest address, so reading the bytes in memory
    // order gives a.b.c.d on any host.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&m_Addr.sin_addr.s_addr);
    std::snprintf(t_AddressTextBuffer, kAddressTextBufferSize, "%ld.%ld.%ld.%ld", static_cast<long>(bytes[0]),
                  static_cast<long>(bytes[1]), static_cast<long>(bytes[2]), static_cast<long>(bytes[3]));
    return t_AddressTextBuffer;
}

const char* KNIPAddr::GetText(bool parenthesised) const
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&m_Addr.sin_addr.s_addr);
    std::snprintf(t_TextBuffer, kTextBufferSize, parenthesised ? "%ld.%ld.%ld.%ld(%d)" : "%ld.%ld.%ld.%ld:%d",
                  static_cast<long>(bytes[0]), static_cast<long>(bytes[1]), static_cast<long>(bytes[2]),
                  static_cast<long>(bytes[3]), static_cast<int>(ntohs(m_Addr.sin_port)));
    return t_TextBuffer;
}

uint16_t KNIPAddr::GetPort() const
{
    return ntohs(m_Addr.sin_port);
}

uint32_t KNIPAddr::GetAddress() const
{
    return ntohl(m_Addr.sin_addr.s_addr);
}

void KNIPAddr::SetPort(uint16_t port)
{
    m_Addr.sin_port = htons(port);
}
