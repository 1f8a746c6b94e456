#include "Projects/Quorvis/Server/QVClientList.h"

#include <gtest/gtest.h>

namespace {

QVClientInfo* Record(const char* ip, uint16_t port, const std::string& uid = "", const std::string& machine = "")
{
    return new QVClientInfo(KNIPAddr(ip, port), uid, 5000, 0, 0, machine, Kel::String(L"c"), Kel::String(L"u"));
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
    EXPECT_EQ(list.Add(Record("127.0.0.1", 1002)), 3);
}

TEST(ClientListTest, RemoveKeepsOrderAndIgnoresEnd)
{
    QVClientList list;
    list.Add(Record("127.0.0.1", 1000));
    list.Add(Record("127.0.0.1", 1001));
    list.Add(Record("127.0.0.1", 1002));
    list.Remove(list.End());
    EXPECT_EQ(list.GetCount(), 3);
    list.Remove(list.FindById(2));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetEntries()[0]->m_ClientId, 1);
    EXPECT_EQ(list.GetEntries()[1]->m_ClientId, 3);
    EXPECT_EQ(list.FindById(2), list.End());
}

TEST(ClientListTest, LookupsTellPortsApartAndGiveTheFirstMatch)
{
    QVClientList list;
    list.Add(Record("127.0.0.1", 1000, "U", "M"));
    list.Add(Record("127.0.0.1", 1001, "U", "M"));
    EXPECT_EQ((*list.FindByAddress(KNIPAddr("127.0.0.1", 1001)))->m_ClientId, 2);
    EXPECT_EQ(list.FindByAddress(KNIPAddr("127.0.0.2", 1001)), list.End());
    EXPECT_EQ((*list.FindByUID("U"))->m_ClientId, 1);
    EXPECT_EQ(list.FindByUID("u"), list.End());
    EXPECT_EQ((*list.FindByMachineID("M"))->m_ClientId, 1);
    QVClientInfo* second = list.GetEntries()[1];
    EXPECT_EQ(*list.Find(second), second);
}

} // namespace
