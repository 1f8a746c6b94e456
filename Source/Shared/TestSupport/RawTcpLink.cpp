/*
 * Sends and receives framed messages over blocking IPv4 sockets and carries its own MD5 for the
 * frame trailer. A stream comes from Connect or from a listener's Accept and owns its descriptor
 * until Close, Release or destruction; after that the descriptor is -1 and sending fails. Outgoing
 * payloads pass through PackFrame into SendAll, while ReceiveFrame reads head, payload and trailer
 * in that order through ReceiveExactly. A frame that fails halfway leaves the stream at no known
 * frame boundary, so the next ReceiveFrame cannot be expected to find a magic.
 */
#include "TestSupport/RawTcpLink.h"

#include "TestSupport/RawUdpPeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport {

namespace {

// Both markers must stay kMagicSize characters long: PackFrame writes them up to their terminating
// NUL, and ReceiveFrame reads exactly that many bytes for each.
constexpr char kFrameMagic[] = "MULT";
constexpr char kFrameEnd[] = "EOM.";
constexpr size_t kMagicSize = 4;
constexpr size_t kLengthSize = 4;
constexpr size_t kDigestSize = 16;
constexpr int kListenBacklog = 8;
constexpr int kFreePortTries = 32;
// Frames larger than this are not believed (the protocol's own limit).
constexpr uint32_t kMaxFramePayload = 256u * 1024u * 1024u;

// MD5 (RFC 1321), written plainly.
constexpr uint32_t kShift[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                                 14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                                 4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// c must lie between 1 and 31, since a shift by 32 is undefined; the values in kShift run from 4
// to 23.
uint32_t RotateLeft(uint32_t x, uint32_t c)
{
    return (x << c) | (x >> (32 - c));
}

// Puts the highest byte first: 258 becomes 00 00 01 02.
std::string BigEndian32(uint32_t value)
{
    std::string s(kLengthSize, '\0');
    for (size_t i = 0; i < kLengthSize; ++i)
        s[i] = static_cast<char>((value >> (8 * (kLengthSize - 1 - i))) & 0xFF);
    return s;
}

// True also when the peer hung up or the socket has an error, because poll reports those as events
// too; the recv or accept that follows finds out which it was. A signal restarts the wait with the
// full timeout, and a negative timeout waits without limit.
bool WaitReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    int r;
    do
    {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

} // namespace

// Pads a copy of the input to whole 64-byte blocks, then folds each block into four running words.
// NUL bytes count like any other, and an empty input still makes one block.
std::string Md5Digest(const std::string& bytes)
{
    uint32_t a0 = 0x67452301, b0 = 0xefcdab89, c0 = 0x98badcfe, d0 = 0x10325476;
    std::string message = bytes;
    // Taken from the input before padding, since the digest covers the real length and not the
    // padded one.
    const uint64_t bitLength = static_cast<uint64_t>(bytes.size()) * 8;
    message.push_back(static_cast<char>(0x80));
    // Leaves exactly eight bytes of the last block for the length. Three input bytes become 4 with
    // the 0x80 and are filled to 56; 56 input bytes become 57, so the filling runs on to 120 and a
    // second block is needed.
    while (message.size() % 64 != 56)
        message.push_back('\0');
    // Low byte first here, the reverse of the frame's own length field.
    for (int i = 0; i < 8; ++i)
        message.push_back(static_cast<char>((bitLength >> (8 * i)) & 0xFF));
    for (size_t block = 0; block < message.size(); block += 64)
    {
        uint32_t m[16];
        for (int i = 0; i < 16; ++i)
        {
            // Read as unsigned, or a byte of 0x80 and above would be sign-extended and spoil the
            // higher bits of the word. The top byte is widened to uint32_t for the same reason:
            // shifted as an int it could reach the sign bit.
            const unsigned char* p = reinterpret_cast<const unsigned char*>(message.data() + block + 4 * i);
            m[i] = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
        }
        uint32_t a = a0, b = b0, c = c0, d = d0;
        for (uint32_t i = 0; i < 64; ++i)
        {
            uint32_t f, g;
            // Each run of 16 steps has its own mixing function and its own order of message words.
            // Step 16 takes word (5 * 16 + 1) % 16 = 1, step 32 word 101 % 16 = 5, step 48 word
            // 336 % 16 = 0.
            if (i < 16)
            {
                f = (b & c) | (~b & d);
                g = i;
            }
            else if (i < 32)
            {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            }
            else if (i < 48)
            {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            }
            else
            {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            // Must come before the registers move on, as it needs the old a; the sums wrap at 32
            // bits on purpose of the algorithm. b is changed last, after c has taken its old
            // value.
            f = f + a + kSine[i] + m[g];
            a = d;
            d = c;
            c = b;
            b = b + RotateLeft(f, kShift[i]);
        }
        // Adding to the state instead of replacing it chains the blocks, so that each block's
        // result depends on those before it.
        a0 += a;
        b0 += b;
        c0 += c;
        d0 += d;
    }
    std::string digest;
    for (uint32_t v : {a0, b0, c0, d0})
        for (int i = 0; i < 4; ++i)
            digest.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return digest;
}

// Draws a UDP port and tries to listen on the same number over TCP; a number taken there leads to
// a new draw. FreeUdpPort stands outside the try, so when it throws, for instance on a malformed
// ip, the search ends at once instead of being repeated.
uint16_t FreeUdpAndTcpPort(const std::string& ip)
{
    for (int attempt = 0; attempt < kFreePortTries; ++attempt)
    {
        const uint16_t port = FreeUdpPort(ip);
        try
        {
            RawTcpListener probe(ip, port);
            // The probe closes as it leaves scope, so nothing holds the port once the caller has
            // its number.
            return port;
        }
        catch (const std::runtime_error&)
        {
        }
    }
    throw std::runtime_error("FreeUdpAndTcpPort: no port free for both");
}

// The payload "abc" gives 31 bytes: 4 of magic, the length 00 00 00 03, 3 of payload, 4 of end
// mark and 16 of digest. The digest covers the payload alone. kMaxFramePayload is applied on
// receipt, not here.
std::string PackFrame(const std::string& payload)
{
    return std::string(kFrameMagic) + BigEndian32(static_cast<uint32_t>(payload.size())) + payload + kFrameEnd +
           Md5Digest(payload);
}

RawTcpStream::~RawTcpStream()
{
    Close();
}

// Null stands for every failure on the way: no socket, a fromIp that is no dotted quad or cannot
// be bound, or a connection not made.
std::unique_ptr<RawTcpStream> RawTcpStream::Connect(const std::string& ip, uint16_t port, const std::string& fromIp)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    // Its port stays 0, so binding fixes the source address alone and the system picks the source
    // port.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
    // The source address has to be bound before connect, which would otherwise choose one itself.
    // With an empty fromIp the bind is skipped. On failure the descriptor is closed by hand,
    // because no stream owns it yet.
    if ((!fromIp.empty() && (::inet_pton(AF_INET, fromIp.c_str(), &local.sin_addr) != 1 ||
                             ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)) ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<RawTcpStream>(fd);
}

// send may accept part of the bytes, so the loop goes on from done until nothing is left. After
// false, some of the bytes may already be on their way. Empty input succeeds on an open stream and
// fails on a closed one.
bool RawTcpStream::SendAll(const std::string& bytes)
{
    size_t done = 0;
    while (m_Fd >= 0 && done < bytes.size())
    {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE
        // and by default end the test process.
        ssize_t n = ::send(m_Fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return m_Fd >= 0;
}

// After false, out holds whatever had arrived by then. A count of 0 succeeds without touching the
// socket.
bool RawTcpStream::ReceiveExactly(size_t count, std::string& out, int timeoutMs)
{
    out.clear();
    char buffer[4096];
    while (m_Fd >= 0 && out.size() < count)
    {
        if (!WaitReadable(m_Fd, timeoutMs))
            return false;
        // Never asks for more than is still missing, so bytes of a following frame stay in the
        // socket for the next call.
        ssize_t n = ::recv(m_Fd, buffer, std::min(sizeof buffer, count - out.size()), 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means that the peer closed the stream before count bytes had come.
        if (n <= 0)
            return false;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out.size() == count;
}

// payload is filled before the trailer is checked, so after false it may hold partial or
// unverified bytes.
bool RawTcpStream::ReceiveFrame(std::string& payload, int timeoutMs)
{
    payload.clear();
    std::string head, tail;
    if (!ReceiveExactly(kMagicSize + kLengthSize, head, timeoutMs) || head.compare(0, kMagicSize, kFrameMagic) != 0)
        return false;
    // Built from the highest byte down: 00 00 01 02 gives 258. The cast to unsigned char keeps
    // bytes from 0x80 up from being sign-extended.
    uint32_t length = 0;
    for (size_t i = 0; i < kLengthSize; ++i)
        length = (length << 8) | static_cast<unsigned char>(head[kMagicSize + i]);
    // Checked before the payload is read, so a wrong length cannot make the call collect
    // gigabytes.
    if (length > kMaxFramePayload)
        return false;
    if (!ReceiveExactly(length, payload, timeoutMs) || !ReceiveExactly(kMagicSize + kDigestSize, tail, timeoutMs))
        return false;
    return tail.compare(0, kMagicSize, kFrameEnd) == 0 && tail.substr(kMagicSize) == Md5Digest(payload);
}

// Reads and discards what still arrives until the end of the stream. The timeout holds for each
// wait, so a peer that keeps sending prolongs the call. A reset connection counts as closed, and
// so does a stream already closed on this side.
bool RawTcpStream::WaitForClose(int timeoutMs)
{
    char buffer[256];
    while (m_Fd >= 0)
    {
        if (!WaitReadable(m_Fd, timeoutMs))
            return false;
        ssize_t n = ::recv(m_Fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
    }
    return true;
}

// Empty when the stream is closed or the system knows no peer for it.
std::string RawTcpStream::PeerIp() const
{
    sockaddr_in a{};
    socklen_t size = sizeof a;
    if (m_Fd < 0 || ::getpeername(m_Fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        return std::string();
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return text;
}

// With m_Fd at -1 the destructor has nothing to close; from here on the caller must close the
// descriptor.
int RawTcpStream::Release()
{
    const int fd = m_Fd;
    m_Fd = -1;
    return fd;
}

void RawTcpStream::Close()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
    m_Fd = -1;
}

// When the constructor throws, the destructor does not run, so the failing path closes the socket
// itself.
RawTcpListener::RawTcpListener(const std::string& ip, uint16_t port)
{
    m_Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_Fd < 0)
        throw std::runtime_error("RawTcpListener: socket");
    // Lets a port be bound again while old connections on it are still in TIME_WAIT.
    int on = 1;
    ::setsockopt(m_Fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, ip.c_str(), &a.sin_addr) != 1 ||
        ::bind(m_Fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_Fd, kListenBacklog) != 0)
    {
        ::close(m_Fd);
        throw std::runtime_error("RawTcpListener: cannot listen on " + ip + ":" + std::to_string(port));
    }
    // Asks for the bound address, because with port 0 the number is known only after the bind.
    socklen_t size = sizeof a;
    ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&a), &size);
    m_Port = ntohs(a.sin_port);
}

RawTcpListener::~RawTcpListener()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

// Null also when accept itself fails. The close-on-exec flag is given again because an accepted
// socket does not inherit it from the listener.
std::unique_ptr<RawTcpStream> RawTcpListener::Accept(int timeoutMs)
{
    if (!WaitReadable(m_Fd, timeoutMs))
        return nullptr;
    int fd = ::accept4(m_Fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<RawTcpStream>(fd);
}

} // namespace TestSupport
