#include "Projects/Quorvis/Server/Quorvis.h"

#include "Protocol/QVMessageTags.h"
#include "Utils/StdStringFunctions.h"

namespace {
const int kMillisecondsPerSecond = 1000;
// A poll is due this many seconds after its base time, spread over that second...
const int kPollAfterSeconds = QVProtocol::kPollMinSeconds;
// ...or at once when its due second lies further ahead than this (the clock went back).
const int kClockBackSeconds = kPollAfterSeconds + 20;
// The next poll's base time lies this many seconds (at most, exclusive) after now,
// so that polls come between the protocol's shortest and longest interval.
const int kPollSpreadSeconds = QVProtocol::kPollMaxSeconds - QVProtocol::kPollMinSeconds;
} // namespace

void Quorvis::PollClients(int now, uint64_t milliseconds)
{
    if (m_Clients.GetCount() == 0)
        return;
    const int phase = static_cast<int>(milliseconds % kMillisecondsPerSecond);
    const int timeout = m_Settings.GetTimeout();

    // A changed time-out changes when every client's silence is due.
    if (timeout != m_SilenceTimeout)
    {
        m_SilenceTimeout = timeout;
        for (QVClientInfo* entry : m_Clients.GetEntries())
            if (entry->m_LastResponse != QVClientInfo::kNone)
                m_Clients.ScheduleSilenceCheck(entry, entry->m_LastResponse + timeout);
    }

    // Clients that answered since they were filed are filed again by their last answer.
    m_Clients.TakeDueSilenceChecks(now, m_DueClients);
    for (QVClientInfo* entry : m_DueClients)
    {
        if (now - entry->m_LastResponse < timeout)
        {
            m_Clients.ScheduleSilenceCheck(entry, entry->m_LastResponse + timeout);
            continue;
        }
        if (IsDepartureLogged(*entry, now))
            LogLine("No response, killing client id " + std::to_string(entry->m_ClientId), entry->m_Address, kLogEvent);
        SendMessage(entry->m_Address, QVTag::ClosingNotice, {});
        m_Clients.Remove(entry);
    }

    m_Clients.TakeDuePolls(now, phase, kClockBackSeconds, m_DueClients);
    for (QVClientInfo* entry : m_DueClients)
    {
        // A client's silence counts from its first poll.
        if (entry->m_NextPoll == QVClientInfo::kNone)
        {
            entry->m_LastResponse = now;
            m_Clients.ScheduleSilenceCheck(entry, now + timeout);
        }
        SendMessage(entry->m_Address, QVTag::Poll, {StringFromUInt(static_cast<unsigned>(now))});
        const int base = now + static_cast<int>(m_Random() % kPollSpreadSeconds);
        m_Clients.SchedulePoll(entry, base, base + kPollAfterSeconds);
        --entry->m_PollCount;
        if (IsLogged(kLogPoll))
            LogLine("poll count " + std::to_string(entry->m_PollCount) + " for id " + std::to_string(entry->m_ClientId),
                    entry->m_Address, kLogPoll);
    }
}
