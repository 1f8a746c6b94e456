#include "Projects/Quorvis/Server/Quorvis.h"

#include "Protocol/QVMessageTags.h"
#include "Utils/StdStringFunctions.h"

#include <cstdlib>

namespace {
const int kMillisecondsPerSecond = 1000;
// A poll is due when the previous one lies more than this many seconds back...
const int kPollAfterSeconds = 10;
// ...or this far in the future (the clock went back).
const int kClockBackSeconds = -20;
// The next poll's base time lies this many seconds (at most, exclusive) after now.
const int kPollSpreadSeconds = 10;
} // namespace

void Quorvis::PollClients(int now, uint64_t milliseconds)
{
    const int count = static_cast<int>(m_Clients.GetEntries().size());
    if (count == 0)
        return;
    const int phase = static_cast<int>(milliseconds % kMillisecondsPerSecond);
    const int timeout = m_Settings.GetTimeout();

    std::vector<QVClientInfo*> dead;
    int position = 0;
    for (QVClientInfo* entry : m_Clients.GetEntries())
    {
        const int slot = position++ * kMillisecondsPerSecond / count;
        const bool neverPolled = entry->m_NextPoll == QVClientInfo::kNone;
        if (neverPolled)
        {
            entry->m_LastResponse = now;
            std::srand(static_cast<unsigned>(now));
        }
        if (now - entry->m_LastResponse >= timeout)
        {
            dead.push_back(entry);
            continue;
        }
        const int diff = now - entry->m_NextPoll;
        const bool due = neverPolled || diff < kClockBackSeconds || diff > kPollAfterSeconds ||
                         (diff == kPollAfterSeconds && phase > slot);
        if (!due)
            continue;
        SendMessage(entry->m_Address, QVTag::Poll, {StringFromUInt(static_cast<unsigned>(now))});
        entry->m_NextPoll = now + std::rand() % kPollSpreadSeconds;
        --entry->m_PollCount;
        LogLine("poll count " + std::to_string(entry->m_PollCount) + " for id " + std::to_string(entry->m_ClientId),
                entry->m_Address, kLogPoll);
    }

    for (QVClientInfo* entry : dead)
    {
        LogLine("No response, killing client id " + std::to_string(entry->m_ClientId), entry->m_Address, kLogEvent);
        SendMessage(entry->m_Address, QVTag::ClosingNotice, {});
        m_Clients.Remove(m_Clients.Find(entry));
    }
}
