#pragma once

// The server's clients in the order they were admitted (which is the order of their
// ids). The list owns the records and hands out the client ids: they only grow
// within one list, never reused. Lookups by id, address and port, uid and machine
// id go through indexes kept in step with every add, remove and change made
// through the list; a record's address, uid and machine id are therefore changed
// only through SetAddress and SetIdentity.
//
// The list also files each record by the server second its next poll is due and
// the second its silence is to be looked at. Filing is lazy: a record filed again
// or removed leaves its old filing behind, and the Take functions skip what no
// longer stands.

#include "Projects/Quorvis/Server/QVAddressIndex.h"
#include "Projects/Quorvis/Server/QVClientInfo.h"
#include "Protocol/QVMessageTags.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class QVClientList
{
    // A record by its id, null once removed.
    struct Slot
    {
        int id;
        QVClientInfo* record;
    };
    using ById = std::vector<Slot>;

public:
    static constexpr int kFirstId = 1;
    // Far more copies than any network has; a sender cannot grow the list past it.
    static constexpr int kMaxEntries = QVProtocol::kMaxClients;
    // One IPv4 address holds at most this many entries: more copies than one
    // computer (or one address translator for a room) runs, and so few of the
    // list's that a crowd from a few addresses cannot fill it.
    static constexpr int kMaxEntriesPerAddress = 1000;
    // The poll second of a record never polled: before every other.
    static constexpr int kPollAtOnce = INT32_MIN;

    // An address and port as one number, for the lookups of a sender.
    static uint64_t AddressKey(const KNIPAddr& address);

    // The records in admission order, as pointers to Record (QVClientInfo, const
    // when read through a const list). Valid until the list next changes.
    template <typename Record>
    class EntriesOf
    {
    public:
        class Iterator
        {
        public:
            Iterator(ById::const_iterator at, ById::const_iterator end) : m_At(at), m_End(end) { SkipRemoved(); }
            Record* operator*() const { return m_At->record; }
            Iterator& operator++()
            {
                ++m_At;
                SkipRemoved();
                return *this;
            }
            bool operator!=(const Iterator& other) const { return m_At != other.m_At; }

        private:
            void SkipRemoved()
            {
                while (m_At != m_End && !m_At->record)
                    ++m_At;
            }
            ById::const_iterator m_At;
            ById::const_iterator m_End;
        };
        EntriesOf(const ById& records, size_t count) : m_Records(records), m_Count(count) {}
        Iterator begin() const { return Iterator(m_Records.begin(), m_Records.end()); }
        Iterator end() const { return Iterator(m_Records.end(), m_Records.end()); }
        bool empty() const { return m_Count == 0; }
        size_t size() const { return m_Count; }

    private:
        const ById& m_Records;
        size_t m_Count;
    };
    using Entries = EntriesOf<QVClientInfo>;
    using ConstEntries = EntriesOf<const QVClientInfo>;

    QVClientList();
    ~QVClientList();
    QVClientList(const QVClientList&) = delete;
    QVClientList& operator=(const QVClientList&) = delete;

    // Lookups give the first match in list order, null when nothing matches. An
    // empty uid or machine id matches nothing. Through a const list the records
    // are read-only.
    const QVClientInfo* FindByAddress(const KNIPAddr& address) const;
    const QVClientInfo* FindById(int id) const;
    const QVClientInfo* FindByUID(const std::string& uid) const;
    const QVClientInfo* FindByMachineID(const std::string& machineId) const;
    QVClientInfo* FindByAddress(const KNIPAddr& address)
    {
        return Writable(std::as_const(*this).FindByAddress(address));
    }
    QVClientInfo* FindById(int id) { return Writable(std::as_const(*this).FindById(id)); }
    QVClientInfo* FindByUID(const std::string& uid) { return Writable(std::as_const(*this).FindByUID(uid)); }
    QVClientInfo* FindByMachineID(const std::string& machineId)
    {
        return Writable(std::as_const(*this).FindByMachineID(machineId));
    }
    // Whether a record other than the one given holds the uid.
    bool HasOtherHolderOfUID(const std::string& uid, const QVClientInfo* except) const;
    // The records at the IPv4 address (any port).
    int CountAtAddress(uint32_t address) const;
    // The addresses that hold the most records, most first (at most count of them),
    // each with how many it holds.
    std::vector<std::pair<uint32_t, uint64_t>> GetBusiestAddresses(size_t count) const;

    ConstEntries GetEntries() const { return ConstEntries(m_ById, m_ById.size() - m_RemovedSlots); }
    Entries GetEntries() { return Entries(m_ById, m_ById.size() - m_RemovedSlots); }
    int GetCount() const { return static_cast<int>(m_ById.size() - m_RemovedSlots); }
    int GetNextId() const { return m_NextId; }

    // Takes ownership, gives the record the next id, appends it and files it to be
    // polled at once; returns the id.
    int Add(QVClientInfo* record);
    // Takes the record off the list and frees it (while the list is held: once it
    // is released); nothing for null or a record not listed.
    void Remove(QVClientInfo* record);
    // Removes every record; the next id stays where it was.
    void Clear();
    // While held (as often as released), removed records are kept, unlisted, so
    // that pointers taken to them before stay valid: a status reply in flight.
    void HoldRemoved() { ++m_Holds; }
    void ReleaseRemoved();

    // Changes a listed record's address and port, uid or machine id.
    void SetAddress(QVClientInfo* record, const KNIPAddr& address);
    void SetIdentity(QVClientInfo* record, const std::string& uid, const std::string& machineId);

    // Sets the record's next poll (the base time the status shows) and files it to
    // be polled in the due second.
    void SchedulePoll(QVClientInfo* record, int nextPoll, int dueSecond);
    // The records whose poll is due at server time now, in the order filed: every
    // second before now whole, a share of now's second as large as the share of
    // the second that phaseMs (0..999) has passed, and any second more than
    // clockBackSeconds ahead (the clock went back). They are no longer filed.
    void TakeDuePolls(int now, int phaseMs, int clockBackSeconds, std::vector<QVClientInfo*>& due);
    // Files the record to have its silence looked at in the second given.
    void ScheduleSilenceCheck(QVClientInfo* record, int second);
    // The records whose silence check is due at server time now (seconds up to and
    // with now); they are no longer filed.
    void TakeDueSilenceChecks(int now, std::vector<QVClientInfo*>& due);

private:
    // Ids filed by second; taken counts those of the second already handed out.
    struct Filed
    {
        std::vector<int> ids;
        size_t taken = 0;
    };
    using Schedule = std::map<int, Filed>;
    using FiledSecond = int QVClientInfo::*;

    // The list holds its records writable; a const lookup only hands them out read-only.
    static QVClientInfo* Writable(const QVClientInfo* record) { return const_cast<QVClientInfo*>(record); }
    // The slot of the id; end when none.
    ById::iterator SlotOf(int id);
    ById::const_iterator SlotOf(int id) const;
    void Index(QVClientInfo* record);
    // Adds change to the records counted at the address.
    void CountAddress(uint32_t address, int change);
    void Unindex(QVClientInfo* record);
    // Hands out the ids of the filed second that stand: their record is listed and
    // still filed there.
    void TakeFiled(Schedule::iterator second, size_t upTo, FiledSecond filedAt, std::vector<QVClientInfo*>& due);
    template <typename Lookup, typename Key>
    QVClientInfo* FirstOf(const Lookup& index, const Key& key) const;

    // In id order, as ids only grow: a new record goes at the end, a lookup is a
    // binary search over contiguous memory (a tree of 100,000 nodes cost a cache
    // miss a level on every poll and silence check). A removed record leaves its
    // slot empty until they are half of all.
    ById m_ById;
    size_t m_RemovedSlots = 0;
    QVAddressIndex m_ByAddress;
    // Records per IPv4 address; an address without records has no entry.
    std::unordered_map<uint32_t, int> m_PerAddress;
    std::unordered_multimap<std::string, QVClientInfo*> m_ByUID;
    std::unordered_multimap<std::string, QVClientInfo*> m_ByMachineID;
    Schedule m_Polls;
    Schedule m_SilenceChecks;
    int m_NextId;
    int m_Holds = 0;
    std::vector<QVClientInfo*> m_Departed;
};
