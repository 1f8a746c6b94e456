#include "Projects/Quorvis/Server/Quorvis.h"

#include "Protocol/QVMessageTags.h"
#include "Utils/Network/SimpleUDPSocket.h"
#include "Utils/TimeServices.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace {
// The two pollers of a wait: the datagram socket and the awaited descriptor.
const int kMaxWaitDescriptors = 2;
const uint64_t kMillisecondsPerSecond = 1000;

// Answered during a wait: they change nothing, and a peer that cannot get an
// answer to them takes the server for gone.
bool IsAnsweredWhileWaiting(const std::string& tag)
{
    return tag == QVTag::Ping || tag == QVTag::Ping2;
}
} // namespace

bool Quorvis::IsStopping() const
{
    return m_Owner && m_Owner->IsStopping();
}

bool Quorvis::WaitForReply(const std::string& tag, const KNIPAddr& from, int timeoutSeconds,
                           std::vector<std::string>& arguments)
{
    std::vector<std::string> received;
    AwaitedReply reply = {tag, from, received};
    const uint64_t deadline =
        GetMillisecondClock() + static_cast<uint64_t>(std::max(timeoutSeconds, 0)) * kMillisecondsPerSecond;
    if (WaitServing(-1, 0, deadline, &reply) != WAIT_REPLY)
        return false;
    arguments = received;
    return true;
}

Quorvis::WaitOutcome Quorvis::WaitServing(int descriptor, short events, uint64_t deadlineMs, AwaitedReply* reply)
{
    const int startTime = GetServerTime();
    WaitOutcome outcome = WAIT_EXPIRED;
    for (;;)
    {
        SendDueStatusRecords();
        const bool replied = ServeDatagramsWhileWaiting(reply);
        // What the handler before the wait gathered and what this pass answered go
        // out before the wait sleeps; the log is on disk while the wait lasts.
        FlushBatch();
        if (replied)
        {
            outcome = WAIT_REPLY;
            break;
        }
        if (IsStopping())
        {
            outcome = WAIT_STOPPED;
            break;
        }
        const uint64_t now = GetMillisecondClock();
        if (now >= deadlineMs)
            break;

        pollfd entries[kMaxWaitDescriptors] = {};
        nfds_t count = 0;
        if (SimpleUDPSocket* socket = m_UDPSocket.Get())
            entries[count++] = {socket->GetSocket().GetDescriptor(), POLLIN, 0};
        const nfds_t awaited = count;
        if (descriptor >= 0)
            entries[count++] = {descriptor, events, 0};
        const int slice = LimitWait(static_cast<int>(std::min<uint64_t>(deadlineMs - now, kStopCheckMilliseconds)));
        // A signal ends the poll early; the loop then looks at the owner again.
        if (::poll(entries, count, slice) < 0 && errno != EINTR)
            break;
        if (descriptor >= 0 && entries[awaited].revents != 0)
        {
            outcome = WAIT_READY;
            break;
        }
    }
    ExcuseWaitFromSilence(GetServerTime() - startTime);
    return outcome;
}

bool Quorvis::ServeDatagramsWhileWaiting(AwaitedReply* reply)
{
    for (int read = 0; read < kMaxDatagramsPerRead; ++read)
    {
        QVMessage message;
        const int length = ReadDatagram(message);
        if (length == kNothingWaiting)
            break;
        if (length <= 0)
            continue;
        if (reply && message.GetSender() == reply->from && message.GetTag() == reply->tag)
        {
            reply->arguments = message.GetArguments();
            return true;
        }
        if (IsAnsweredWhileWaiting(message.GetTag()))
            HandleMessage(message);
        else
            m_PendingMessages.PushBack(message); // a full queue drops it: a flood cannot grow it
    }
    return false;
}

void Quorvis::ExcuseWaitFromSilence(int seconds)
{
    if (seconds <= 0)
        return;
    for (QVClientInfo* client : m_Clients.GetEntries())
        if (client->m_LastResponse != QVClientInfo::kNone)
            client->m_LastResponse += seconds;
}
