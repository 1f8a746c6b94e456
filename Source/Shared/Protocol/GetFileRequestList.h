#pragma once

// The server's pending file requests: which requester asked which holder for
// a file, in arrival order. Every operation is atomic under the list's mutex.

#include "Utils/TryMutex.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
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
    GetFileRequestList();
    ~GetFileRequestList();
    GetFileRequestList(const GetFileRequestList&) = delete;
    GetFileRequestList& operator=(const GetFileRequestList&) = delete;

    // One entry per holder; an entry with the same requester and holder only
    // takes the new value.
    void Add(int32_t requesterId, int32_t value, const std::vector<int32_t>& holderIds);
    // Removes the oldest entry and hands it over; null when empty.
    std::unique_ptr<GetFileRequest> TakeFirst();
    bool IsEmpty() const;
    size_t Count() const;
    void Clear();
    // Removes the entries of one requester: how many there were.
    size_t RemoveRequester(int32_t requesterId);

private:
    mutable TryMutex m_Mutex;
    std::deque<std::unique_ptr<GetFileRequest>> m_Entries;
};
