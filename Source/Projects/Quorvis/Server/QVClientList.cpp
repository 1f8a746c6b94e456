/*
 * Keeps client records in a vector sorted by id, with indexes by address, uid and machine id
 * beside it and two schedules keyed by second. Add enters a record in the vector, the indexes and
 * the poll schedule. The Take functions hand out due records and unfile them, so a record comes up
 * again only after another SchedulePoll or ScheduleSilenceCheck. The schedules hold ids instead of
 * pointers, so a filing that outlives its record finds nothing. Remove unlists at once, but during
 * a hold the record waits in m_Departed for the last ReleaseRemoved.
 */
#include "Projects/Quorvis/Server/QVClientList.h"

#include <algorithm>
#include <utility>

namespace {
const size_t kMillisecondsPerSecond = 1000;
} // namespace

QVClientList::QVClientList() : m_NextId(kFirstId)
{
}

QVClientList::~QVClientList()
{
    // With the holds at zero, Clear deletes the listed records directly and ReleaseRemoved gets
    // past its early return to free those still parked by a hold.
    m_Holds = 0;
    Clear();
    ReleaseRemoved();
}

uint64_t QVClientList::AddressKey(const KNIPAddr& address)
{
    // The port fills the low 16 bits and the address the 32 above: address 0x0A000001 with port
    // 0x1C90 gives 0x0A0000011C90.
    return (static_cast<uint64_t>(address.GetAddress()) << 16) | address.GetPort();
}

template <typename Lookup, typename Key>
QVClientInfo* QVClientList::FirstOf(const Lookup& index, const Key& key) const
{
    // Several holders are rare (one sender holds one entry): the lowest id is the first.
    QVClientInfo* first = nullptr;
    const auto range = index.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (!first || it->second->m_ClientId < first->m_ClientId)
            first = it->second;
    return first;
}

const QVClientInfo* QVClientList::FindByAddress(const KNIPAddr& address) const
{
    QVClientInfo* first = nullptr;
    m_ByAddress.ForEach(AddressKey(address), [&](QVClientInfo* record) {
        if (!first || record->m_ClientId < first->m_ClientId)
            first = record;
    });
    return first;
}

QVClientList::ById::const_iterator QVClientList::SlotOf(int id) const
{
    // The binary search relies on ids rising along the vector. Removed slots keep their id for
    // this reason, so a removed id may still be found, with a null record.
    const auto found =
        std::lower_bound(m_ById.begin(), m_ById.end(), id, [](const Slot& slot, int key) { return slot.id < key; });
    return found != m_ById.end() && found->id == id ? found : m_ById.end();
}

QVClientList::ById::iterator QVClientList::SlotOf(int id)
{
    return m_ById.begin() + (std::as_const(*this).SlotOf(id) - m_ById.cbegin());
}

const QVClientInfo* QVClientList::FindById(int id) const
{
    const ById::const_iterator found = SlotOf(id);
    return found == m_ById.end() ? nullptr : found->record;
}

const QVClientInfo* QVClientList::FindByUID(const std::string& uid) const
{
    return uid.empty() ? nullptr : FirstOf(m_ByUID, uid);
}

const QVClientInfo* QVClientList::FindByMachineID(const std::string& machineId) const
{
    return machineId.empty() ? nullptr : FirstOf(m_ByMachineID, machineId);
}

bool QVClientList::HasOtherHolderOfUID(const std::string& uid, const QVClientInfo* except) const
{
    if (uid.empty())
        return false;
    const auto range = m_ByUID.equal_range(uid);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second != except)
            return true;
    return false;
}

int QVClientList::CountAtAddress(uint32_t address) const
{
    const auto found = m_PerAddress.find(address);
    return found == m_PerAddress.end() ? 0 : found->second;
}

std::vector<std::pair<uint32_t, uint64_t>> QVClientList::GetBusiestAddresses(size_t count) const
{
    std::vector<std::pair<uint32_t, uint64_t>> busiest(m_PerAddress.begin(), m_PerAddress.end());
    const auto more = [](const std::pair<uint32_t, uint64_t>& a, const std::pair<uint32_t, uint64_t>& b) {
        // Equal counts are ordered by the lower address, since the map they come from has no set
        // order.
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    };
    count = std::min(count, busiest.size());
    std::partial_sort(busiest.begin(), busiest.begin() + static_cast<std::ptrdiff_t>(count), busiest.end(), more);
    busiest.resize(count);
    return busiest;
}

void QVClientList::CountAddress(uint32_t address, int change)
{
    int& count = m_PerAddress[address];
    count += change;
    if (count <= 0)
        m_PerAddress.erase(address);
}

namespace {
template <typename Lookup, typename Key>
void Unfile(Lookup& index, const Key& key, const QVClientInfo* record)
{
    const auto range = index.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == record)
        {
            // Erasing by iterator takes away this record's entry alone; erasing by key would also
            // drop other records with the same uid or machine id.
            index.erase(it);
            return;
        }
}
} // namespace

void QVClientList::Index(QVClientInfo* record)
{
    m_ByAddress.Insert(AddressKey(record->m_Address), record);
    CountAddress(record->m_Address.GetAddress(), 1);
    // Empty ids stay out of the index, or all records without one would count as holders of the
    // same key.
    if (!record->m_UID.empty())
        m_ByUID.emplace(record->m_UID, record);
    if (!record->m_MachineID.empty())
        m_ByMachineID.emplace(record->m_MachineID, record);
}

void QVClientList::Unindex(QVClientInfo* record)
{
    m_ByAddress.Erase(AddressKey(record->m_Address), record);
    CountAddress(record->m_Address.GetAddress(), -1);
    if (!record->m_UID.empty())
        Unfile(m_ByUID, record->m_UID, record);
    if (!record->m_MachineID.empty())
        Unfile(m_ByMachineID, record->m_MachineID, record);
}

int QVClientList::Add(QVClientInfo* record)
{
    record->m_ClientId = m_NextId++;
    m_ById.push_back({record->m_ClientId, record});
    Index(record);
    // Must equal the second the id is filed under, or TakeFiled would skip the filing as outdated.
    record->m_PollDue = kPollAtOnce;
    m_Polls[kPollAtOnce].ids.push_back(record->m_ClientId);
    return record->m_ClientId;
}

void QVClientList::Remove(QVClientInfo* record)
{
    if (!record)
        return;
    const ById::iterator slot = SlotOf(record->m_ClientId);
    if (slot == m_ById.end() || slot->record != record)
        return;
    slot->record = nullptr;
    // Slots are emptied first and squeezed out together once more than half are empty, which
    // spares moving the vector on each removal. Of 4 slots, the second removal leaves them (4 > 4
    // fails) and the third compacts (6 > 4).
    if (++m_RemovedSlots * 2 > m_ById.size())
    {
        m_ById.erase(std::remove_if(m_ById.begin(), m_ById.end(), [](const Slot& s) { return !s.record; }),
                     m_ById.end());
        m_RemovedSlots = 0;
    }
    // Has to come before the delete, as it reads the keys from the record itself.
    Unindex(record);
    if (m_Holds > 0)
        m_Departed.push_back(record);
    else
        delete record;
}

void QVClientList::ReleaseRemoved()
{
    // Only the call that brings the holds to zero frees: with two holds, the first release returns
    // here and the second goes on.
    if (m_Holds > 0 && --m_Holds > 0)
        return;
    for (QVClientInfo* record : m_Departed)
        delete record;
    m_Departed.clear();
}

void QVClientList::Clear()
{
    for (const Slot& slot : m_ById)
    {
        if (!slot.record)
            continue;
        if (m_Holds > 0)
            m_Departed.push_back(slot.record);
        else
            delete slot.record;
    }
    m_ById.clear();
    m_RemovedSlots = 0;
    m_ByAddress.Clear();
    m_PerAddress.clear();
    m_ByUID.clear();
    m_ByMachineID.clear();
    m_Polls.clear();
    m_SilenceChecks.clear();
}

void QVClientList::SetAddress(QVClientInfo* record, const KNIPAddr& address)
{
    // The old filing is found through the record's present address, so it must go before the
    // address is overwritten. SetIdentity keeps the same order for its keys.
    m_ByAddress.Erase(AddressKey(record->m_Address), record);
    CountAddress(record->m_Address.GetAddress(), -1);
    record->m_Address = address;
    m_ByAddress.Insert(AddressKey(address), record);
    CountAddress(address.GetAddress(), 1);
}

void QVClientList::SetIdentity(QVClientInfo* record, const std::string& uid, const std::string& machineId)
{
    Unindex(record);
    record->m_UID = uid;
    record->m_MachineID = machineId;
    Index(record);
}

void QVClientList::SchedulePoll(QVClientInfo* record, int nextPoll, int dueSecond)
{
    record->m_NextPoll = nextPoll;
    // This moves the valid filing. If a record filed for second 50 is filed again for 40, its id
    // still lies under 50 but is skipped there, because m_PollDue no longer says 50.
    record->m_PollDue = dueSecond;
    m_Polls[dueSecond].ids.push_back(record->m_ClientId);
}

void QVClientList::ScheduleSilenceCheck(QVClientInfo* record, int second)
{
    record->m_SilenceCheckDue = second;
    m_SilenceChecks[second].ids.push_back(record->m_ClientId);
}

// Goes on from where the last call for this second stopped, up to but not including upTo. The
// member pointer selects which filed second is compared and reset, so polls and silence checks
// share the code.
void QVClientList::TakeFiled(Schedule::iterator second, size_t upTo, FiledSecond filedAt,
                             std::vector<QVClientInfo*>& due)
{
    Filed& filed = second->second;
    for (; filed.taken < upTo; ++filed.taken)
    {
        QVClientInfo* record = FindById(filed.ids[filed.taken]);
        if (record && record->*filedAt == second->first)
        {
            // Handed out once: a record filed twice in one second is polled once.
            record->*filedAt = QVClientInfo::kNotFiled;
            due.push_back(record);
        }
    }
}

void QVClientList::TakeDuePolls(int now, int phaseMs, int clockBackSeconds, std::vector<QVClientInfo*>& due)
{
    due.clear();
    // Takes polls left too far ahead after the clock went back, which would otherwise wait until
    // it caught up. With now 100 and clockBackSeconds 10, second 111 is taken and 110 stays. The
    // sum is made in 64 bits so that it cannot overflow.
    while (!m_Polls.empty() && m_Polls.rbegin()->first != kPollAtOnce &&
           static_cast<long long>(m_Polls.rbegin()->first) > static_cast<long long>(now) + clockBackSeconds)
    {
        const Schedule::iterator last = std::prev(m_Polls.end());
        TakeFiled(last, last->second.ids.size(), &QVClientInfo::m_PollDue, due);
        m_Polls.erase(last);
    }
    // New records come out here on the next call, as kPollAtOnce sorts before the other seconds.
    while (!m_Polls.empty() && m_Polls.begin()->first < now)
    {
        TakeFiled(m_Polls.begin(), m_Polls.begin()->second.ids.size(), &QVClientInfo::m_PollDue, due);
        m_Polls.erase(m_Polls.begin());
    }
    const Schedule::iterator current = m_Polls.find(now);
    if (current == m_Polls.end())
        return;
    // Entry i of n is due once the phase passed i/n of the second, so that the
    // polls of one second spread over it.
    const size_t count = current->second.ids.size();
    size_t upTo = current->second.taken;
    // With 4 ids and phaseMs 300 the limit is 1200: 0 and 1000 lie below it and 2000 does not, so
    // entries 0 and 1 go out. At phase 0 none do.
    while (upTo < count && upTo * kMillisecondsPerSecond < static_cast<size_t>(phaseMs) * count)
        ++upTo;
    TakeFiled(current, upTo, &QVClientInfo::m_PollDue, due);
    // A second partly handed out stays, with its taken count, for later calls; once it is past,
    // the loop above takes the rest.
    if (current->second.taken == count)
        m_Polls.erase(current);
}

void QVClientList::TakeDueSilenceChecks(int now, std::vector<QVClientInfo*>& due)
{
    due.clear();
    // Unlike polls, the checks of the current second are taken whole, without spreading them over
    // it.
    while (!m_SilenceChecks.empty() && m_SilenceChecks.begin()->first <= now)
    {
        TakeFiled(m_SilenceChecks.begin(), m_SilenceChecks.begin()->second.ids.size(), &QVClientInfo::m_SilenceCheckDue,
                  due);
        m_SilenceChecks.erase(m_SilenceChecks.begin());
    }
}
