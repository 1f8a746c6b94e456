/*
 * Filters what arrives on one UDP socket and sorts it into replies and messages for later.
 * WaitForReply and NextMessage both draw on the socket through ReadKept, so sender and tag checks
 * and the arrival record apply to either. WaitForReply adds non-matching messages to the queue,
 * and NextMessage takes them out again. One mutex guards queue, record and counters; it is not
 * held during a socket wait, so a test can look at them while another thread blocks.
 */
#include "TestSupport/StrictReader.h"

#include <algorithm>
#include <chrono>
#include <poll.h>

namespace TestSupport {

long long SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int MillisecondsUntil(long long deadlineMs)
{
    // Clamped because ::poll, for one, reads a negative timeout as "wait forever".
    return static_cast<int>(std::max(0LL, deadlineMs - SteadyMilliseconds()));
}

StrictReader::StrictReader(const UdpEndpoint& server, const std::string& ip, std::set<std::string> knownTags) :
    m_Socket(new RawUdpPeer(ip)),
    m_Server(server),
    m_KnownTags(std::move(knownTags))
{
}

void StrictReader::Reopen()
{
    // The new socket is made while the old one still holds its port, so the two ports differ.
    m_Socket.reset(new RawUdpPeer(m_Socket->Ip()));
}

bool StrictReader::Send(const std::string& tag, const std::vector<std::string>& arguments)
{
    std::vector<std::string> strings = {tag};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    return m_Socket->Send(strings, m_Server);
}

bool StrictReader::ReadKept(Datagram& out, int timeoutMs)
{
    // Fixed once: dropped datagrams use up the wait instead of restarting it.
    const long long deadline = SteadyMilliseconds() + timeoutMs;
    for (;;)
    {
        Datagram d;
        if (!m_Socket->Receive(d, MillisecondsUntil(deadline)))
            return false;
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Sender before tag: a stranger's unknown tag counts as foreign only.
        if (d.from != m_Server)
        {
            ++m_ForeignDropped;
            continue;
        }
        if (m_KnownTags.count(d.Tag()) == 0)
        {
            ++m_UnknownDropped;
            continue;
        }
        m_Kept.push_back(d);
        out = std::move(d);
        return true;
    }
}

bool StrictReader::WaitForReply(const std::string& replyTag, Datagram& reply, int timeoutMs)
{
    const long long deadline = SteadyMilliseconds() + timeoutMs;
    Datagram d;
    while (ReadKept(d, MillisecondsUntil(deadline)))
    {
        if (d.Tag() == replyTag)
        {
            reply = std::move(d);
            return true;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        // When the queue is full the newest message is lost and the older ones keep their order;
        // the wait goes on.
        if (m_PutAside.size() < kMaxPutAside)
            m_PutAside.push_back(std::move(d));
        else
            ++m_OverflowDropped;
    }
    return false;
}

bool StrictReader::NextMessage(Datagram& out, int timeoutMs)
{
    {
        // The inner scope ends the lock before ReadKept takes the same non-recursive mutex, which
        // would otherwise deadlock.
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_PutAside.empty())
        {
            out = std::move(m_PutAside.front());
            m_PutAside.pop_front();
            return true;
        }
    }
    return ReadKept(out, timeoutMs);
}

bool StrictReader::HasPending(int timeoutMs) const
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_PutAside.empty())
            return true;
    }
    pollfd p{m_Socket->Descriptor(), POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

std::vector<Datagram> StrictReader::PutAside() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return std::vector<Datagram>(m_PutAside.begin(), m_PutAside.end());
}

std::vector<Datagram> StrictReader::Kept() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Kept;
}

size_t StrictReader::CountKept(const std::string& tag) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return static_cast<size_t>(
        std::count_if(m_Kept.begin(), m_Kept.end(), [&](const Datagram& d) { return d.Tag() == tag; }));
}

size_t StrictReader::ForeignDropped() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_ForeignDropped;
}

size_t StrictReader::UnknownDropped() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_UnknownDropped;
}

size_t StrictReader::OverflowDropped() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_OverflowDropped;
}

} // namespace TestSupport
