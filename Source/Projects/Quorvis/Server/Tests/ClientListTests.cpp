/*
 * Exercises the client list and the address index in-process, with no server or socket. The list
 * tests add heap-made records, look them up by the ids Add hands out (1, 2, 3 and on), then
 * change, remove or schedule them through the list and compare the ids that come back, order
 * included. The poll and silence tests pass the time in as plain numbers, so they never wait. The
 * index test drives the index directly beside a standard multimap and compares the two as it goes.
 */
#include "Projects/Quorvis/Server/QVAddressIndex.h"
#include "Projects/Quorvis/Server/QVClientList.h"
#include "Protocol/QVMessageTags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

namespace {

// The caller gets a raw owning pointer. The index test wraps it in a unique_ptr; the list tests
// hand it to Add and never delete it, so a record must not be touched after Remove or Clear.
QVClientInfo* Record(const char* ip, uint16_t port, const std::string& uid = "", const std::string& machine = "")
{
    return new QVClientInfo(KNIPAddr(ip, port), uid, QVProtocol::kProtocolVersion, 0, 0, machine, "c", "u");
}

// Keeps the order of the input, so comparing the result checks the order as well as the
// membership.
std::vector<int> Ids(const std::vector<QVClientInfo*>& records)
{
    std::vector<int> ids;
    for (const QVClientInfo* record : records)
        ids.push_back(record->m_ClientId);
    return ids;
}

std::vector<int> Ids(const QVClientList& list)
{
    std::vector<int> ids;
    for (const QVClientInfo* record : list.GetEntries())
        ids.push_back(record->m_ClientId);
    return ids;
}

TEST(ClientListTest, IdsGrowAndAreNeverReusedAfterClear)
{
    QVClientList list;
    QVClientInfo* first = Record("127.0.0.1", 1000);
    // A record has no id until Add gives it one; -1 marks that, and likewise a poll or an answer
    // that has not happened yet.
    EXPECT_EQ(first->m_ClientId, -1);
    EXPECT_EQ(first->m_NextPoll, -1);
    EXPECT_EQ(first->m_LastResponse, -1);
    EXPECT_EQ(first->m_PollCount, 0);
    EXPECT_FALSE(first->m_IsTeacher);
    EXPECT_FALSE(first->m_IsFrozen);

    EXPECT_EQ(list.Add(first), 1);
    EXPECT_EQ(list.Add(Record("127.0.0.1", 1001)), 2);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.GetEntries().empty());
    EXPECT_EQ(list.FindByAddress(KNIPAddr("127.0.0.1", 1000)), nullptr);
    // Ids 1 and 2 went with Clear, yet the next is 3: an id kept from before can't come to mean a
    // newer client.
    EXPECT_EQ(list.Add(Record("127.0.0.1", 1002)), 3);
}

TEST(ClientListTest, RemoveKeepsOrderAndIgnoresNull)
{
    QVClientList list;
    list.Add(Record("127.0.0.1", 1000));
    list.Add(Record("127.0.0.1", 1001));
    list.Add(Record("127.0.0.1", 1002));
    // FindById gives null for an unknown id, so a lookup passed straight to Remove may hand it
    // null; the list must stay as it was.
    list.Remove(nullptr);
    EXPECT_EQ(list.GetCount(), 3);
    list.Remove(list.FindById(2));
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.FindById(2), nullptr);
    EXPECT_EQ(list.FindByAddress(KNIPAddr("127.0.0.1", 1001)), nullptr);
}

// Removing most records clears their slots away: what stays keeps its order, its
// lookups and its filings, and new ids still follow the last one given.
// Random filings and removals on few keys (long runs of taken slots, runs that
// wrap round the table's end, growth) against a plain map as the oracle.
TEST(AddressIndexTest, AgreesWithAMapThroughFilingsAndRemovals)
{
    // Few keys against many records put several records under one key. The two shifts below give
    // 79 distinct keys, since 0 shifted by 40 is still 0.
    const int kKeys = 40;
    const int kRecords = 300;
    std::vector<std::unique_ptr<QVClientInfo>> records;
    for (int i = 0; i < kRecords; ++i)
        records.emplace_back(Record("127.0.0.1", static_cast<uint16_t>(1000 + i)));
    // The fixed seed makes every run draw the same sequence, so the turn printed by a failure can
    // be reached again.
    std::minstd_rand random(7);
    QVAddressIndex index;
    std::multimap<uint64_t, QVClientInfo*> oracle;
    for (int turn = 0; turn < 20000; ++turn)
    {
        // Keys far apart in value and next to each other both.
        const uint64_t key = static_cast<uint64_t>(random() % kKeys) << (turn % 2 == 0 ? 0 : 40);
        QVClientInfo* record = records[random() % kRecords].get();
        // About two turns in three file a record until 300 filings stand; from then on a turn can
        // only erase, which bounds the size.
        if (random() % 3 != 0 && oracle.size() < kRecords)
        {
            index.Insert(key, record);
            oracle.emplace(key, record);
        }
        else
        {
            // The pair drawn may never have been filed. Erase must then change nothing, which the
            // count check below would reveal.
            index.Erase(key, record);
            const auto range = oracle.equal_range(key);
            // Several records share a key and the same pair may be filed twice, so exactly one
            // entry with this record goes, not the whole range.
            const auto found =
                std::find_if(range.first, range.second, [&](const auto& entry) { return entry.second == record; });
            if (found != range.second)
                oracle.erase(found);
        }
        ASSERT_EQ(index.GetCount(), oracle.size()) << turn;
        // The count is compared on every turn, the full contents only on every 97th, as that walks
        // 80 probes. Being odd, 97 lands after both small and shifted keys.
        if (turn % 97 != 0)
            continue;
        for (int k = 0; k < kKeys; ++k)
            for (const uint64_t probe : {static_cast<uint64_t>(k), static_cast<uint64_t>(k) << 40})
            {
                std::vector<QVClientInfo*> got;
                index.ForEach(probe, [&](QVClientInfo* r) { got.push_back(r); });
                std::vector<QVClientInfo*> expected;
                const auto range = oracle.equal_range(probe);
                for (auto it = range.first; it != range.second; ++it)
                    expected.push_back(it->second);
                // The order in which ForEach visits the records of a key is not part of the check,
                // so both sides are sorted by pointer.
                std::sort(got.begin(), got.end());
                std::sort(expected.begin(), expected.end());
                ASSERT_EQ(got, expected) << "turn " << turn << " key " << probe;
            }
    }
    index.Clear();
    index.ForEach(0, [](QVClientInfo*) { ADD_FAILURE() << "a record after Clear"; });
    EXPECT_EQ(index.GetCount(), 0u);
}

TEST(ClientListTest, ManyRemovalsKeepOrderLookupsAndFilings)
{
    QVClientList list;
    for (int i = 0; i < 10; ++i)
        list.Add(Record("127.0.0.1", static_cast<uint16_t>(1000 + i)));
    // Six of ten go, in mixed order and with the first and last among them, leaving 3, 5, 7 and 9.
    for (const int id : {2, 4, 6, 8, 10, 1})
        list.Remove(list.FindById(id));
    EXPECT_EQ(Ids(list), (std::vector<int>{3, 5, 7, 9}));
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetEntries().size(), 4u);
    for (const int id : {1, 2, 4, 6, 8, 10, 11})
        EXPECT_EQ(list.FindById(id), nullptr) << id;
    for (const int id : {3, 5, 7, 9})
        EXPECT_EQ(list.FindById(id)->m_ClientId, id);
    // Ports began at 1000 for id 1, so port 1006 belongs to id 7.
    EXPECT_EQ(list.FindByAddress(KNIPAddr("127.0.0.1", 1006))->m_ClientId, 7);

    // Id 10 is gone and 9 is the highest left, but the next is still 11: ids don't follow from
    // what the list holds.
    EXPECT_EQ(list.Add(Record("127.0.0.1", 2000)), 11);
    list.Remove(list.FindById(9));
    EXPECT_EQ(Ids(list), (std::vector<int>{3, 5, 7, 11}));
    std::vector<QVClientInfo*> due;
    // None of these was ever scheduled, so all are due at once; the removed ones must not turn up.
    list.TakeDuePolls(0, 0, 30, due);
    EXPECT_EQ(Ids(due), (std::vector<int>{3, 5, 7, 11}));
}

TEST(ClientListTest, LookupsTellPortsApartAndGiveTheFirstMatch)
{
    QVClientList list;
    list.Add(Record("127.0.0.1", 1000, "U", "M"));
    list.Add(Record("127.0.0.1", 1001, "U", "M"));
    list.Add(Record("127.0.0.1", 1000));
    EXPECT_EQ(list.FindByAddress(KNIPAddr("127.0.0.1", 1001))->m_ClientId, 2);
    // Ids 1 and 3 share this address; the earlier one answers until it is removed below, then 3
    // does.
    EXPECT_EQ(list.FindByAddress(KNIPAddr("127.0.0.1", 1000))->m_ClientId, 1);
    EXPECT_EQ(list.FindByAddress(KNIPAddr("127.0.0.2", 1001)), nullptr);
    EXPECT_EQ(list.FindByUID("U")->m_ClientId, 1);
    EXPECT_EQ(list.FindByUID("u"), nullptr);
    // Record 3 has an empty unique id and machine id, yet an empty text matches nobody.
    EXPECT_EQ(list.FindByUID(""), nullptr);
    EXPECT_EQ(list.FindByMachineID("M")->m_ClientId, 1);
    EXPECT_EQ(list.FindByMachineID(""), nullptr);
    // The record passed is left out of the search: beside 1, record 2 also holds "U". Once 1 is
    // removed, nobody but 2 does.
    EXPECT_TRUE(list.HasOtherHolderOfUID("U", list.FindById(1)));
    EXPECT_FALSE(list.HasOtherHolderOfUID("", nullptr));
    list.Remove(list.FindById(1));
    EXPECT_EQ(list.FindByAddress(KNIPAddr("127.0.0.1", 1000))->m_ClientId, 3);
    EXPECT_FALSE(list.HasOtherHolderOfUID("U", list.FindById(2)));
}

TEST(ClientListTest, ChangesThroughTheListMoveTheIndexes)
{
    QVClientList list;
    QVClientInfo* record = list.FindById(list.Add(Record("127.0.0.1", 1000, "OLD-U", "OLD-M")));
    // Lookups go by address and identity, so changes are made through the list: the old values
    // must stop matching as the new ones start.
    list.SetAddress(record, KNIPAddr("127.0.0.3", 2000));
    list.SetIdentity(record, "NEW-U", "");
    EXPECT_EQ(list.FindByAddress(KNIPAddr("127.0.0.1", 1000)), nullptr);
    EXPECT_EQ(list.FindByAddress(KNIPAddr("127.0.0.3", 2000)), record);
    EXPECT_EQ(list.FindByUID("OLD-U"), nullptr);
    EXPECT_EQ(list.FindByUID("NEW-U"), record);
    EXPECT_EQ(list.FindByMachineID("OLD-M"), nullptr);
    EXPECT_EQ(record->m_UID, "NEW-U");
}

TEST(ClientListTest, PollsComeDueByTheirSecondAndSpreadOverIt)
{
    QVClientList list;
    std::vector<QVClientInfo*> due;
    for (int i = 0; i < 5; ++i)
        list.Add(Record("127.0.0.1", static_cast<uint16_t>(1000 + i)));
    // New records are due at once, whatever the time.
    list.TakeDuePolls(100, 0, 30, due);
    EXPECT_EQ(Ids(due), (std::vector<int>{1, 2, 3, 4, 5}));
    // The vector is emptied by each call, not added to, and a record once taken stays out until it
    // is scheduled again.
    list.TakeDuePolls(100, 999, 30, due);
    EXPECT_TRUE(due.empty());

    // The second number is what m_NextPoll shows, the third the second in which the poll is handed
    // out: record 1 shows 105 but is still held back at 114 and comes by 116.
    list.SchedulePoll(list.FindById(1), 105, 115);
    list.SchedulePoll(list.FindById(2), 100, 110);
    list.SchedulePoll(list.FindById(3), 100, 110);
    list.SchedulePoll(list.FindById(4), 200, 210); // far ahead: the clock went back
    list.SchedulePoll(list.FindById(5), 100, 110);
    list.SchedulePoll(list.FindById(5), 105, 115); // filed again: only the last filing stands
    EXPECT_EQ(list.FindById(5)->m_NextPoll, 105);
    list.Remove(list.FindById(3));

    // Record 4's filing for 210 lies 100 s ahead, beyond the 30 given here, so it comes at once;
    // those for 115 are within it and wait.
    list.TakeDuePolls(110, 0, 30, due);
    EXPECT_EQ(Ids(due), (std::vector<int>{4}));
    // The second's three filings spread over it: the first at once, the other two
    // (one removed, one filed again since) by two thirds of it.
    list.TakeDuePolls(110, 1, 30, due);
    EXPECT_EQ(Ids(due), (std::vector<int>{2}));
    list.TakeDuePolls(110, 667, 30, due);
    EXPECT_TRUE(due.empty()); // the removed record's turn
    list.TakeDuePolls(114, 0, 30, due);
    EXPECT_TRUE(due.empty());
    list.TakeDuePolls(116, 0, 30, due);
    EXPECT_EQ(Ids(due), (std::vector<int>{1, 5}));
    list.TakeDuePolls(200, 999, 30, due);
    EXPECT_TRUE(due.empty());
}

TEST(ClientListTest, SilenceChecksComeDueUpToAndWithTheirSecond)
{
    QVClientList list;
    std::vector<QVClientInfo*> due;
    list.Add(Record("127.0.0.1", 1000));
    list.Add(Record("127.0.0.1", 1001));
    list.ScheduleSilenceCheck(list.FindById(1), 30);
    list.ScheduleSilenceCheck(list.FindById(2), 31);
    list.TakeDueSilenceChecks(29, due);
    EXPECT_TRUE(due.empty());
    // A check filed for 30 is due at 30 itself, not a second later; the one for 31 is still handed
    // out when the next call comes late, at 40.
    list.TakeDueSilenceChecks(30, due);
    EXPECT_EQ(Ids(due), (std::vector<int>{1}));
    list.TakeDueSilenceChecks(40, due);
    EXPECT_EQ(Ids(due), (std::vector<int>{2}));
    list.TakeDueSilenceChecks(40, due);
    EXPECT_TRUE(due.empty());
}

} // namespace
