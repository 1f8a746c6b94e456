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

#include "Projects/Quorvis/Server/QVClientInfo.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class QVClientList
{
    using ById = std::map<int, QVClientInfo*>;

public:
    static constexpr int kFirstId = 1;
    // Far more copies than any network has; a sender cannot grow the list past it.
    static constexpr int kMaxEntries = 100000;
    // The poll second of a record never polled: before every other.
    static constexpr int kPollAtOnce = INT32_MIN;

    // The records in admission order, as QVClientInfo pointers.
    class Entries
    {
    public:
        class Iterator
        {
        public:
            explicit Iterator(ById::const_iterator at) : m_At(at) {}
            QVClientInfo* operator*() const { return m_At->second; }
            Iterator& operator++()
            {
                ++m_At;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return m_At != other.m_At; }

        private:
            ById::const_iterator m_At;
        };
        explicit Entries(const ById& records) : m_Records(records) {}
        Iterator begin() const { return Iterator(m_Records.begin()); }
        Iterator end() const { return Iterator(m_Records.end()); }
        bool empty() const { return m_Records.empty(); }
        size_t size() const { return m_Records.size(); }
        // The record admitted last; the list must not be empty.
        QVClientInfo* back() const { return m_Records.rbegin()->second; }

    private:
        const ById& m_Records;
    };

    QVClientList();
    ~QVClientList();
    QVClientList(const QVClientList&) = delete;
    QVClientList& operator=(const QVClientList&) = delete;

    // Lookups give the first match in list order, null when nothing matches. An
    // empty uid or machine id matches nothing.
    QVClientInfo* FindByAddress(const KNIPAddr& address) const;
    QVClientInfo* FindById(int id) const;
    QVClientInfo* FindByUID(const std::string& uid) const;
    QVClientInfo* FindByMachineID(const std::string& machineId) const;
    // Whether a record other than the one given holds the uid.
    bool HasOtherHolderOfUID(const std::string& uid, const QVClientInfo* except) const;

    Entries GetEntries() const { return Entries(m_ById); }
    int GetCount() const { return static_cast<int>(m_ById.size()); }
    int GetNextId() const { return m_NextId; }

    // Takes ownership, gives the record the next id, appends it and files it to be
    // polled at once; returns the id.
    int Add(QVClientInfo* record);
    // Takes the record off the list and frees it (while the list is held: once it
    // is released); nothing for null.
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

    static uint64_t AddressKey(const KNIPAddr& address);
    void Index(QVClientInfo* record);
    void Unindex(QVClientInfo* record);
    // Hands out the ids of the filed second that stand: their record is listed and
    // still filed there.
    void TakeFiled(Schedule::iterator second, size_t upTo, FiledSecond filedAt, std::vector<QVClientInfo*>& due);
    template <typename Lookup, typename Key>
    QVClientInfo* FirstOf(const Lookup& index, const Key& key) const;

    ById m_ById;
    std::unordered_multimap<uint64_t, QVClientInfo*> m_ByAddress;
    std::unordered_multimap<std::string, QVClientInfo*> m_ByUID;
    std::unordered_multimap<std::string, QVClientInfo*> m_ByMachineID;
    Schedule m_Polls;
    Schedule m_SilenceChecks;
    int m_NextId;
    int m_Holds = 0;
    std::vector<QVClientInfo*> m_Departed;
};
