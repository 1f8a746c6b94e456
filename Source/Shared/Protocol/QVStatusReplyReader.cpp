#include "Protocol/QVStatusReplyReader.h"

#include "Protocol/QVMessage.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QuorvisClientBase.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/TimeServices.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>

namespace {

// Whether the datagram's tag is the tag (only its first string is looked at).
bool HasTag(const unsigned char* bytes, size_t length, const char* tag)
{
    const size_t size = std::strlen(tag);
    return length > size && std::memcmp(bytes, tag, size) == 0 && bytes[size] == 0;
}

// The first argument of a datagram, as the protocol reads it.
std::string FirstArgument(const unsigned char* bytes, size_t length)
{
    const unsigned char* tagEnd = static_cast<const unsigned char*>(std::memchr(bytes, 0, length));
    if (!tagEnd)
        return std::string();
    const unsigned char* start = tagEnd + 1;
    const unsigned char* end = bytes + length;
    const unsigned char* nul = static_cast<const unsigned char*>(std::memchr(start, 0, end - start));
    return std::string(reinterpret_cast<const char*>(start), static_cast<size_t>((nul ? nul : end) - start));
}

} // namespace

QVStatusReplyReader::QVStatusReplyReader(QuorvisClientBase& client, int descriptor, const KNIPAddr& server) :
    m_Client(client),
    m_Descriptor(descriptor),
    m_Server(server),
    m_Batch(std::make_unique<Batch>())
{
}

QVStatusReplyReader::~QVStatusReplyReader() = default;

QVStatusReplyReader::Reply QVStatusReplyReader::Read(bool fresh, const Timing& timing, uint64_t& deadlineMs)
{
    Reply reply;
    // A quiet spell ends the reading: before the reply starts and between its
    // datagrams; once every counted record came, only the short look for the end.
    uint64_t quietEnd = GetMillisecondClock() + timing.quietMs;
    for (;;)
    {
        const int count = m_Batch->Read(m_Descriptor);
        if (count < 0)
        {
            reply.ending = REFUSED;
            reply.problem = std::string("The socket failed: ") + std::strerror(errno);
            return reply;
        }
        if (count == 0)
        {
            switch (m_Client.WaitReady(m_Descriptor, POLLIN, std::min(quietEnd, deadlineMs)))
            {
                case QVAbortSignal::WAIT_READY: continue;
                case QVAbortSignal::WAIT_ABORTED: reply.ending = CANCELLED; return reply;
                case QVAbortSignal::WAIT_TIMED_OUT:
                    // Every counted record came: the end marker was lost, or is late.
                    reply.ending = reply.IsComplete() ? ENDED : GetMillisecondClock() >= deadlineMs ? TIMED_OUT : QUIET;
                    return reply;
            }
        }
        bool going = true;
        const size_t before = reply.Count();
        const bool started = reply.anything;
        for (int i = 0; i < count; ++i)
        {
            KNIPAddr sender;
            if (!m_Batch->GetSender(i, sender) || sender != m_Server)
                continue;
            if (!going)
            {
                // What comes after the end belongs to the next reader.
                QVMessage message;
                if (message.ReadDatagram(m_Batch->GetBytes(i), m_Batch->GetLength(i)) > 0)
                {
                    message.SetSender(sender);
                    m_Client.GetMessageQueue().PushBack(message);
                }
                continue;
            }
            if (m_Batch->IsTooLong(i))
            {
                reply.ending = REFUSED;
                reply.problem = "A datagram of the status reply was longer than " +
                                std::to_string(QVProtocol::kMaxDatagramBytes) + " bytes";
                return reply;
            }
            going = Take(reply, fresh, m_Batch->GetBytes(i), m_Batch->GetLength(i), timing.onStart);
        }
        if (!going)
            return reply;
        const uint64_t now = GetMillisecondClock();
        if (reply.Count() != before || (reply.anything && !started))
            quietEnd = now + (reply.IsComplete() ? std::min<uint64_t>(timing.quietMs, kEndLookMs) : timing.quietMs);
        if (now >= deadlineMs)
        {
            reply.ending = reply.IsComplete() ? ENDED : TIMED_OUT;
            return reply;
        }
    }
}

bool QVStatusReplyReader::Take(Reply& reply, bool fresh, const unsigned char* bytes, size_t length,
                               const std::function<void(long long)>& onStart)
{
    // On a socket that asked before, what precedes the header is the earlier reply's.
    const bool stale = !fresh && !reply.hasHeader;
    if (HasTag(bytes, length, QVTag::StatusHeader))
    {
        // A header repeated changes nothing; one after records begins a new reply,
        // which the server sends in place of the last when it is asked again.
        if (reply.hasHeader && reply.Count() == 0)
            return true;
        if (reply.hasHeader)
        {
            reply.records.clear();
            reply.recordEnds.clear();
            reply.ids.clear();
        }
        std::string tag;
        ReadDatagramMessage(bytes, length, tag, reply.header);
        QVServerStatus check;
        const std::string problem = check.ReadHeader(reply.header);
        if (!problem.empty())
        {
            reply.ending = REFUSED;
            reply.problem = "The server's status header is unreadable: " + problem;
            return false;
        }
        reply.hasHeader = true;
        reply.announced = check.m_ClientCount;
        reply.records.reserve(std::min(kMaxReplyBytes, static_cast<size_t>(reply.announced) * kRecordBytesReserved));
        if (static_cast<long long>(reply.Count()) > reply.announced)
        {
            reply.ending = REFUSED;
            reply.problem = "The server sent " + std::to_string(reply.Count()) + " client records, more than the " +
                            std::to_string(reply.announced) + " its header counts";
            return false;
        }
        Start(reply, onStart);
        return true;
    }
    if (HasTag(bytes, length, QVTag::StatusClientRecord))
    {
        if (stale)
            return true;
        Start(reply, onStart);
        long long id = 0;
        const std::string problem = ReadStrictNumber(FirstArgument(bytes, length), 1, INT32_MAX, "the client id", id);
        if (!problem.empty())
        {
            reply.ending = REFUSED;
            reply.problem = "Client record " + std::to_string(reply.Count() + 1) + " is unreadable: " + problem;
            return false;
        }
        // A record repeated counts once.
        if (!reply.ids.insert(id).second)
            return true;
        if (static_cast<long long>(reply.Count()) >= reply.announced)
        {
            // Past the header's count: the counted records stand, and the reply is
            // said to be more than it counts. Without a header, past what a server holds.
            if (reply.hasHeader)
            {
                reply.ending = ENDED;
                reply.beyondCount = true;
                return false;
            }
            reply.ending = REFUSED;
            reply.problem = "The server sent more than " + std::to_string(reply.announced) +
                            " client records, more than a server holds";
            return false;
        }
        if (reply.records.size() + length > kMaxReplyBytes)
        {
            reply.ending = REFUSED;
            reply.problem = "The status reply is longer than " + std::to_string(kMaxReplyBytes) + " bytes";
            return false;
        }
        reply.records.append(reinterpret_cast<const char*>(bytes), length);
        reply.recordEnds.push_back(reply.records.size());
        // Once every record the header counts came, what follows is looked at only for
        // the end marker or a record past the count.
        return true;
    }
    if (HasTag(bytes, length, QVTag::Acknowledgement))
    {
        if (stale)
            return true;
        Start(reply, onStart);
        std::string tag;
        ReadDatagramMessage(bytes, length, tag, reply.endArguments);
        reply.ending = ENDED;
        reply.endSeen = true;
        return false;
    }
    // A ClosingNotice and anything else: not part of the reply.
    return true;
}

bool QVStatusReplyReader::Reply::IsBetterThan(const Reply& other) const
{
    const auto rank = [](const Reply& reply) {
        return reply.IsComplete() && !reply.beyondCount ? 4
               : reply.IsComplete()                     ? 3
               : reply.hasHeader                        ? 2
               : reply.anything                         ? 1
                                                        : 0;
    };
    if (rank(*this) != rank(other))
        return rank(*this) > rank(other);
    return Count() >= other.Count();
}

uint64_t QVStatusReplyReader::Timing::AllowanceMs(long long records) const
{
    const uint64_t millisecondsPerSecond = 1000;
    return recordsPerSecond == 0
               ? 0
               : static_cast<uint64_t>(std::max(records, 0LL)) * millisecondsPerSecond / recordsPerSecond;
}

void QVStatusReplyReader::Start(Reply& reply, const std::function<void(long long)>& onStart)
{
    // Once: with the header's count when the header comes first, else with the most
    // a header may count.
    if (!reply.anything && onStart)
        onStart(reply.announced);
    reply.anything = true;
}

void QVStatusReplyReader::DropWaiting()
{
    for (long long dropped = 0; dropped <= QVProtocol::kMaxClients;)
    {
        const int count = m_Batch->Read(m_Descriptor);
        if (count <= 0)
            return;
        dropped += count;
    }
}

std::string QVStatusReplyReader::Decode(const Reply& reply, QVServerStatus& status)
{
    if (reply.hasHeader)
    {
        const std::string problem = status.ReadHeader(reply.header);
        if (!problem.empty())
            return "The server's status header is unreadable: " + problem;
    }
    status.m_Clients.reserve(reply.Count());
    std::string tag;
    std::vector<std::string> arguments;
    for (size_t k = 0, start = 0; k < reply.Count(); start = reply.recordEnds[k++])
    {
        ReadDatagramMessage(reinterpret_cast<const unsigned char*>(reply.records.data()) + start,
                            reply.recordEnds[k] - start, tag, arguments);
        QVStatusClientInfo client;
        const std::string problem = client.ReadRecord(arguments);
        if (!problem.empty())
            return "Client record " + std::to_string(k + 1) + " is unreadable: " + problem;
        status.m_Clients.push_back(std::move(client));
    }
    return std::string();
}
