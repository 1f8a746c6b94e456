/*
 * Queues requests in a linked list, with new ones added at the back and the oldest taken from the
 * front. Two indexes stand beside it: one leads from a requester and holder to the list position,
 * the other from a requester to its holders. Whatever changes the list must change both indexes
 * under the same lock. The stored positions stay usable because a std::list iterator remains valid
 * until its own element is erased.
 */
#include "Protocol/GetFileRequestList.h"

#include "Utils/ScopedLock.h"

GetFileRequestList::GetFileRequestList() = default;

GetFileRequestList::~GetFileRequestList()
{
    Clear();
}

// The inner casts to unsigned stop a negative holder from spreading its sign into the upper half:
// requester 1 and holder -1 give 0x00000001FFFFFFFF.
uint64_t GetFileRequestList::PairKey(int32_t requesterId, int32_t holderId)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(requesterId)) << 32) | static_cast<uint32_t>(holderId);
}

bool GetFileRequestList::Add(int32_t requesterId, int32_t value, const std::vector<int32_t>& holderIds)
{
    ScopedLock lock(m_Mutex);
    // Counted first, so that a request past the bound changes nothing.
    const auto held = m_ByRequester.find(requesterId);
    const size_t before = held == m_ByRequester.end() ? 0 : held->second.size();
    // Holds only holders that are new for this requester, each once. With 999 entries pending, two
    // mentions of one new holder reach 1000 and pass, while two different new holders reach 1001
    // and are refused.
    std::unordered_set<int32_t> added;
    for (const int32_t holder : holderIds)
        if ((held == m_ByRequester.end() || held->second.count(holder) == 0) && added.insert(holder).second &&
            before + added.size() > kMaxPerRequester)
            return false;

    std::unordered_set<int32_t>& holders = m_ByRequester[requesterId];
    for (const int32_t holder : holderIds)
    {
        const auto found = m_ByPair.find(PairKey(requesterId, holder));
        if (found != m_ByPair.end())
        {
            // The entry keeps its place in the queue.
            found->second->m_Value = value;
            continue;
        }
        m_Entries.push_back(GetFileRequest{requesterId, value, holder});
        m_ByPair.emplace(PairKey(requesterId, holder), std::prev(m_Entries.end()));
        holders.insert(holder);
    }
    // Reached when no holders were given and the requester had no entries; the lookup above then
    // left an empty set behind.
    if (holders.empty())
        m_ByRequester.erase(requesterId);
    return true;
}

// Takes no lock itself, so the caller must hold it.
void GetFileRequestList::Unindex(const GetFileRequest& entry)
{
    m_ByPair.erase(PairKey(entry.m_RequesterId, entry.m_HolderId));
    const auto requester = m_ByRequester.find(entry.m_RequesterId);
    if (requester == m_ByRequester.end())
        return;
    requester->second.erase(entry.m_HolderId);
    if (requester->second.empty())
        m_ByRequester.erase(requester);
}

std::unique_ptr<GetFileRequest> GetFileRequestList::TakeFirst()
{
    ScopedLock lock(m_Mutex);
    if (m_Entries.empty())
        return nullptr;
    std::unique_ptr<GetFileRequest> first(new GetFileRequest(m_Entries.front()));
    // Must come before the pop, because it reads the entry through a reference into the list.
    Unindex(m_Entries.front());
    m_Entries.pop_front();
    return first;
}

bool GetFileRequestList::IsEmpty() const
{
    ScopedLock lock(m_Mutex);
    return m_Entries.empty();
}

size_t GetFileRequestList::Count() const
{
    ScopedLock lock(m_Mutex);
    return m_Entries.size();
}

size_t GetFileRequestList::CountOf(int32_t requesterId) const
{
    ScopedLock lock(m_Mutex);
    const auto found = m_ByRequester.find(requesterId);
    return found == m_ByRequester.end() ? 0 : found->second.size();
}

void GetFileRequestList::Clear()
{
    ScopedLock lock(m_Mutex);
    m_Entries.clear();
    m_ByPair.clear();
    m_ByRequester.clear();
}

size_t GetFileRequestList::RemoveRequester(int32_t requesterId)
{
    ScopedLock lock(m_Mutex);
    const auto requester = m_ByRequester.find(requesterId);
    if (requester == m_ByRequester.end())
        return 0;
    const size_t removed = requester->second.size();
    for (const int32_t holder : requester->second)
    {
        const auto found = m_ByPair.find(PairKey(requesterId, holder));
        if (found == m_ByPair.end())
            continue;
        m_Entries.erase(found->second);
        m_ByPair.erase(found);
    }
    // Erased last, since the loop above walks this very set.
    m_ByRequester.erase(requester);
    return removed;
}
