#include "Protocol/GetFileRequestList.h"

#include <algorithm>

#include "Utils/ScopedLock.h"

GetFileRequestList::GetFileRequestList() = default;

GetFileRequestList::~GetFileRequestList()
{
    Clear();
}

void GetFileRequestList::Add(int32_t requesterId, int32_t value, const std::vector<int32_t>& holderIds)
{
    ScopedLock lock(m_Mutex);
    for (int32_t holder : holderIds)
    {
        bool updated = false;
        for (const std::unique_ptr<GetFileRequest>& entry : m_Entries)
        {
            if (entry->m_RequesterId == requesterId && entry->m_HolderId == holder)
            {
                entry->m_Value = value;
                updated = true;
            }
        }
        if (!updated)
        {
            auto entry = std::make_unique<GetFileRequest>();
            entry->m_RequesterId = requesterId;
            entry->m_Value = value;
            entry->m_HolderId = holder;
            m_Entries.push_back(std::move(entry));
        }
    }
}

std::unique_ptr<GetFileRequest> GetFileRequestList::TakeFirst()
{
    ScopedLock lock(m_Mutex);
    if (m_Entries.empty())
        return nullptr;
    std::unique_ptr<GetFileRequest> first = std::move(m_Entries.front());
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

void GetFileRequestList::Clear()
{
    ScopedLock lock(m_Mutex);
    m_Entries.clear();
}

size_t GetFileRequestList::RemoveRequester(int32_t requesterId)
{
    ScopedLock lock(m_Mutex);
    const size_t before = m_Entries.size();
    m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(),
                                   [requesterId](const std::unique_ptr<GetFileRequest>& entry) {
                                       return entry->m_RequesterId == requesterId;
                                   }),
                    m_Entries.end());
    return before - m_Entries.size();
}
