#include "Projects/Quorvis/Server/QVClientList.h"

#include <gtest/gtest.h>

namespace {

QVClientInfo* Record(const char* ip, uint16_t port, const std::string& uid = "", const std::string& machine = "")
{
    return new QVClientInfo(KNIPAddr(ip, port), uid, 5000, 0, 0, machine, Kel::String(L"c"), Kel::String(L"u"));
}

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
    EXPECT_EQ(list.Add(Record("127.0.0.1", 1002)), 3);
}

TEST(ClientListTest, RemoveKeepsOrderAndIgnoresNull)
{
    QVClientList list;
    list.Add(Record("127.0.0.1", 1000));
    list.Add(Record("127.0.0.1", 1001));
    list.Add(Record("127.0.0.1", 1002));
    list.Remove(nullptr);
    EXPECT_EQ(list.GetCount(), 3);
    list.Remove(list.FindById(2));
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.FindById(2), nullptr);
    EXPECT_EQ(list.FindByAddress(KNIPAddr("127.0.0.1", 1001)), nullptr);
}

TEST(ClientListTest, LookupsTellPortsApartAndGiveTheFirstMatch)
{
    QVClientList list;
    list.Add(Record("127.0.0.1", 1000, "U", "M"));
    list.Add(Record("127.0.0.1", 1001, "U", "M"));
    list.Add(Record("127.0.0.1", 1000));
    EXPECT_EQ(list.FindByAddress(KNIPAddr("127.0.0.1", 1001))->m_ClientId, 2);
    EXPECT_EQ(list.FindByAddress(KNIPAddr("127.0.0.1", 1000))->m_ClientId, 1);
    EXPECT_EQ(list.FindByAddress(KNIPAddr("127.0.0.2", 1001)), nullptr);
    EXPECT_EQ(list.FindByUID("U")->m_ClientId, 1);
    EXPECT_EQ(list.FindByUID("u"), nullptr);
    EXPECT_EQ(list.FindByUID(""), nullptr);
    EXPECT_EQ(list.FindByMachineID("M")->m_ClientId, 1);
    EXPECT_EQ(list.FindByMachineID(""), nullptr);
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
    list.TakeDuePolls(100, 999, 30, due);
    EXPECT_TRUE(due.empty());

    list.SchedulePoll(list.FindById(1), 105, 115);
    list.SchedulePoll(list.FindById(2), 100, 110);
    list.SchedulePoll(list.FindById(3), 100, 110);
    list.SchedulePoll(list.FindById(4), 200, 210); // far ahead: the clock went back
    list.SchedulePoll(list.FindById(5), 100, 110);
    list.SchedulePoll(list.FindById(5), 105, 115); // filed again: only the last filing stands
    EXPECT_EQ(list.FindById(5)->m_NextPoll, 105);
    list.Remove(list.FindById(3));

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
    list.TakeDueSilenceChecks(30, due);
    EXPECT_EQ(Ids(due), (std::vector<int>{1}));
    list.TakeDueSilenceChecks(40, due);
    EXPECT_EQ(Ids(due), (std::vector<int>{2}));
    list.TakeDueSilenceChecks(40, due);
    EXPECT_TRUE(due.empty());
}

} // namespace
