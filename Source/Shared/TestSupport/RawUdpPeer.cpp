/*
 * Sends and receives single datagrams on a bound IPv4 socket and translates between raw bytes and
 * the protocol's lists of NUL-ended strings. PackMessage and ReadMessage are the two directions of
 * that form; Send, Ask and the Datagram accessors go through them, while SendBytes and PackRaw let
 * a test put other bytes on the wire. The receiving methods rest on Receive, which takes one
 * datagram off the socket, so what one call drops no later call sees. FreeUdpPort finds ports for
 * servers by binding a short-lived peer to each candidate.
 */
#include "TestSupport/RawUdpPeer.h"

#include "Protocol/QVMessageTags.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport {

namespace {

// The one port tests must never use.
constexpr uint16_t kForbiddenPort = 7312;
// Repeats only the case that the system hands out kForbiddenPort; a failed bind throws at once.
constexpr int kBindTries = 16;

// Host names are refused with an exception, as inet_pton reads dotted quads only.
sockaddr_in MakeAddress(const std::string& ip, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, ip.c_str(), &a.sin_addr) != 1)
        throw std::runtime_error("RawUdpPeer: not a dotted quad: " + ip);
    return a;
}

UdpEndpoint FromAddress(const sockaddr_in& a)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return UdpEndpoint{text, ntohs(a.sin_port)};
}

// Measured on the steady clock, so a change of the system time does not stretch or cut a timeout.
int ElapsedMs(std::chrono::steady_clock::time_point start)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

} // namespace

std::string UdpEndpoint::Text() const
{
    return ip + "(" + std::to_string(port) + ")";
}

// The bytes A, NUL, NUL, B give "A", "" and "B". A NUL at the very end adds no empty piece after
// it.
std::vector<std::string> Datagram::Pieces() const
{
    std::vector<std::string> pieces;
    size_t pos = 0;
    while (pos < bytes.size())
    {
        size_t nul = bytes.find('\0', pos);
        if (nul == std::string::npos)
        {
            pieces.push_back(bytes.substr(pos));
            break;
        }
        pieces.push_back(bytes.substr(pos, nul - pos));
        pos = nul + 1;
    }
    return pieces;
}

// The bytes T, NUL, 0x7F, NUL, a, NUL, NUL, b read as "T", "" and "a": the 0x7F stands for an
// empty argument, and the second NUL in a row ends the message before b.
std::vector<std::string> ReadMessage(const std::string& bytes)
{
    std::vector<std::string> strings;
    const size_t end = std::min(bytes.size(), static_cast<size_t>(QVProtocol::kMaxDatagramBytes));
    size_t pos = 0;
    while (pos < end)
    {
        size_t nul = bytes.find('\0', pos);
        // A string that runs past the limit, or has no NUL, is cut at end and still counts.
        size_t stop = (nul == std::string::npos || nul > end) ? end : nul;
        std::string s = bytes.substr(pos, stop - pos);
        // Tested before the placeholder is cleared below, so a real empty string ends the message
        // while an argument written as 0x7F does not.
        if (s.empty())
            break;
        // The first string is exempt: a tag that consists of this byte alone is kept as it is.
        if (!strings.empty() && s.size() == 1 && static_cast<unsigned char>(s[0]) == QVProtocol::kEmptyArgumentByte)
            s.clear();
        strings.push_back(s);
        pos = stop + 1;
    }
    return strings;
}

std::vector<std::string> Datagram::Strings() const
{
    return ReadMessage(bytes);
}

// Reads the whole message again on each call; empty when the datagram has no bytes or starts with
// a NUL.
std::string Datagram::Tag() const
{
    auto s = Strings();
    return s.empty() ? std::string() : s.front();
}

std::vector<std::string> Datagram::Args() const
{
    auto s = Strings();
    if (s.empty())
        return {};
    return std::vector<std::string>(s.begin() + 1, s.end());
}

// {"T", "", "a"} becomes T, NUL, 0x7F, NUL, a, NUL. No length limit is applied, so a long list can
// exceed what ReadMessage will read back.
std::string PackMessage(const std::vector<std::string>& strings)
{
    std::string out;
    for (const auto& s : strings)
    {
        if (s.empty())
            out.push_back(static_cast<char>(QVProtocol::kEmptyArgumentByte));
        else
            out += s;
        out.push_back('\0');
    }
    return out;
}

// An empty string becomes a lone NUL here, which ReadMessage takes for the end of the message.
std::string PackRaw(const std::vector<std::string>& strings)
{
    std::string out;
    for (const auto& s : strings)
    {
        out += s;
        out.push_back('\0');
    }
    return out;
}

// Goes round again only when the system chose the port and it turned out to be kForbiddenPort.
RawUdpPeer::RawUdpPeer(const std::string& ip, uint16_t port, bool broadcast) : m_Ip(ip)
{
    for (int attempt = 0; attempt < kBindTries; ++attempt)
    {
        m_Fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_Fd < 0)
            throw std::runtime_error(std::string("RawUdpPeer: socket: ") + std::strerror(errno));
        if (broadcast)
        {
            int one = 1;
            ::setsockopt(m_Fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
        }
        sockaddr_in a = MakeAddress(ip, port);
        if (::bind(m_Fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        {
            // Saved first, because close may overwrite errno before the message is built.
            int err = errno;
            ::close(m_Fd);
            m_Fd = -1;
            throw std::runtime_error("RawUdpPeer: bind " + ip + ":" + std::to_string(port) + ": " + std::strerror(err));
        }
        sockaddr_in bound{};
        socklen_t len = sizeof bound;
        ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&bound), &len);
        m_Port = ntohs(bound.sin_port);
        // A port asked for by number is kept as it is; the check concerns ports picked by the
        // system.
        if (port != 0 || m_Port != kForbiddenPort)
            return;
        ::close(m_Fd);
        m_Fd = -1;
    }
    throw std::runtime_error("RawUdpPeer: no free port");
}

RawUdpPeer::~RawUdpPeer()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

// Throws when to.ip is no dotted quad; other failures give false.
bool RawUdpPeer::SendBytes(const std::string& bytes, const UdpEndpoint& to)
{
    sockaddr_in a = MakeAddress(to.ip, to.port);
    ssize_t n = ::sendto(m_Fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return n >= 0 && static_cast<size_t>(n) == bytes.size();
}

bool RawUdpPeer::Send(const std::vector<std::string>& strings, const UdpEndpoint& to)
{
    return SendBytes(PackMessage(strings), to);
}

// out is left as it was when the result is false. A datagram without any bytes is still a datagram
// and gives true.
bool RawUdpPeer::Receive(Datagram& out, int timeoutMs)
{
    pollfd p{m_Fd, POLLIN, 0};
    int r;
    do
    {
        // poll takes a negative timeout as endless, so a deadline already passed is turned into a
        // mere look at the socket.
        r = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r <= 0)
        return false;
    // Larger than any UDP payload over IPv4, so recvfrom does not cut a datagram; the string is
    // then shortened to what came.
    std::string buffer(kRawPeerMaxDatagram, '\0');
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = ::recvfrom(m_Fd, &buffer[0], buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0)
        return false;
    buffer.resize(static_cast<size_t>(n));
    out.bytes = std::move(buffer);
    out.from = FromAddress(from);
    return true;
}

// The timeout covers the whole search: with 500 ms and a datagram of another tag after 200 ms, the
// next wait is 300 ms. Such datagrams are gone for later calls, and out changes only on success.
bool RawUdpPeer::ReceiveTag(const std::string& tag, Datagram& out, int timeoutMs)
{
    auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        int left = timeoutMs - ElapsedMs(start);
        if (left < 0)
            return false;
        Datagram d;
        if (!Receive(d, left))
            return false;
        if (d.Tag() == tag)
        {
            out = std::move(d);
            return true;
        }
    }
}

// A datagram that reads as no strings also gives an empty list; from is written only when a
// datagram came, which tells the two cases apart.
std::vector<std::string> RawUdpPeer::ReceiveStrings(int timeoutMs, UdpEndpoint* from)
{
    Datagram d;
    if (!Receive(d, timeoutMs))
        return {};
    if (from)
        *from = d.from;
    return d.Strings();
}

int RawUdpPeer::Drain()
{
    int count = 0;
    Datagram d;
    while (Receive(d, 0))
        ++count;
    return count;
}

// The answer is chosen by tag alone, whoever sent it. One with that tag already waiting would be
// taken, so call Drain first where older answers may be queued.
std::vector<std::string> RawUdpPeer::Ask(const std::vector<std::string>& message, const UdpEndpoint& to,
                                         const std::string& answerTag, int timeoutMs)
{
    Datagram answer;
    if (!Send(message, to) || !ReceiveTag(answerTag, answer, timeoutMs))
        return {};
    return answer.Strings();
}

// protocol changes only the copy's own version, the fourth argument; the last argument stays at
// kProtocolVersion.
std::vector<std::string> SessionStartMessage(const std::string& uid, int clientId, int protocol)
{
    const std::string lowestServerProtocol = std::to_string(QVProtocol::kProtocolVersion);
    return {QVTag::SessionStart,
            "7.1",
            "Marovant",
            uid,
            std::to_string(protocol),
            "7",
            "NOID",
            "Computer",
            "User",
            std::to_string(clientId),
            lowestServerProtocol};
}

namespace {
// Ports handed to servers come from below the kernel's ephemeral range: a port
// picked from inside it could go to another test's client socket before the
// server binds it, which under a parallel test run happens often enough to matter.
constexpr uint16_t kLowestServerPort = 10000;
// Used when the system's range cannot be read or starts too low to leave room beneath it.
constexpr uint16_t kDefaultEphemeralStart = 32768;
constexpr int kServerPortTries = 256;

// Takes the first of the file's two numbers. "32768 60999" gives 32768; "1024 65535" starts below
// kLowestServerPort, so the default is returned and the range drawn from is never empty.
uint16_t EphemeralRangeStart()
{
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    unsigned first = 0;
    if (range >> first && first > kLowestServerPort + 1 && first <= 65535)
        return static_cast<uint16_t>(first);
    return kDefaultEphemeralStart;
}

// Binding is the test, and the probe gives the port up again on return. A malformed ip also counts
// as not free.
bool UdpPortFree(const std::string& ip, uint16_t port)
{
    try
    {
        RawUdpPeer probe(ip, port);
        return true;
    }
    catch (const std::runtime_error&)
    {
        return false;
    }
}
} // namespace

uint16_t FreeUdpPort(const std::string& ip)
{
    // One generator for each thread, so that threads share no state; the process id is mixed in to
    // set parallel test processes apart.
    static thread_local std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    // Both bounds are inclusive, hence the 1 taken off the start of the ephemeral range.
    std::uniform_int_distribution<unsigned> pick(kLowestServerPort, EphemeralRangeStart() - 1u);
    for (int attempt = 0; attempt < kServerPortTries; ++attempt)
    {
        const uint16_t port = static_cast<uint16_t>(pick(random));
        if (UdpPortFree(ip, port))
            return port;
    }
    // Last resort after all draws failed: a port chosen by the system, which may lie in the
    // ephemeral range. A malformed ip gets here too and makes this constructor throw.
    RawUdpPeer probe(ip, 0);
    return probe.Port();
}

} // namespace TestSupport
