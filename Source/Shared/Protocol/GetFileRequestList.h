#pragma once

// The server's pending file requests: which requester asked which holder for
// a file, in arrival order. Every operation is atomic under the list's mutex.
//
// A pair (requester, holder) is found in constant time, and one requester holds
// at most kMaxPerRequester entries, so that no request can make the list, or the
// work of adding to it, grow without bound.

#include "Utils/TryMutex.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct GetFileRequest
{
    int32_t m_RequesterId = 0;
    // The requester's application value, passed through.
    int32_t m_Value = 0;
    int32_t m_HolderId = 0;
};

class GetFileRequestList
{
public:
    // Entries one requester may have pending: as many as one address may hold
    // clients (a room behind one address translator), each asked in turn.
    static constexpr size_t kMaxPerRequester = 1000;

    GetFileRequestList();
    ~GetFileRequestList();
    GetFileRequestList(const GetFileRequestList&) = delete;
    GetFileRequestList& operator=(const GetFileRequestList&) = delete;

    // One entry per holder; an entry with the same requester and holder (also one
    // named twice here) only takes the new value. False, with nothing added or
    // changed, when the requester's entries would pass kMaxPerRequester.
    bool Add(int32_t requesterId, int32_t value, const std::vector<int32_t>& holderIds);
    // Removes the oldest entry and hands it over; null when empty.
    std::unique_ptr<GetFileRequest> TakeFirst();
    bool IsEmpty() const;
    size_t Count() const;
    // The entries of one requester.
    size_t CountOf(int32_t requesterId) const;
    void Clear();
    // Removes the entries of one requester: how many there were.
    size_t RemoveRequester(int32_t requesterId);

private:
    using Entries = std::list<GetFileRequest>;
    static uint64_t PairKey(int32_t requesterId, int32_t holderId);
    // Unlinks the entry from the indexes (not from m_Entries).
    void Unindex(const GetFileRequest& entry);

    mutable TryMutex m_Mutex;
    Entries m_Entries;
    std::unordered_map<uint64_t, Entries::iterator> m_ByPair;
    // Each requester's holders with an entry; a requester without entries has none.
    std::unordered_map<int32_t, std::unordered_set<int32_t>> m_ByRequester;
};
