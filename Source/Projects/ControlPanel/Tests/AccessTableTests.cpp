// The access-control page's table: loading the server's four lists, adding and turning
// rows over, and the lists it sends back.
#include "Gui/Drawing/QtStringBridge.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVAccessTable.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// "id:address cell:kind cell:blocked cell" per row, in table order.
std::string Render(const QVAccessTable& table)
{
    // Each row ends with a space, the last one too, so the expected texts end with one and an
    // empty table gives an empty string.
    std::string out;
    for (size_t i = 0; i < table.GetCount(); ++i)
    {
        const QVAccessTableRow& row = table.GetAt(i);
        out += std::to_string(row.rowId) + ":" + ToQString(QVAccessTable::GetAddressText(row)).toStdString() + ":" +
               ToQString(QVAccessTable::GetKindText(row)).toStdString() + ":" +
               ToQString(QVAccessTable::GetBlockedText(row)).toStdString() + " ";
    }
    return out;
}

// The comma goes in only once the text holds something, so the first pattern has none before it.
// An empty list still gives "[]", which keeps the place of each list visible when several are put
// one after another.
std::string Join(const std::vector<std::wstring>& list)
{
    std::string out;
    for (const std::wstring& pattern : list)
        out += (out.empty() ? "" : ",") + ToQString(Kel::String(pattern)).toStdString();
    return "[" + out + "]";
}

// The brackets stand in a fixed order: allowed clients, blocked clients, allowed managers, blocked
// managers. A pattern that lands in the wrong list therefore changes the text even if no pattern
// is lost.
std::string Render(const QVAccessLists& lists)
{
    return Join(lists.allowedClients) + Join(lists.blockedClients) + Join(lists.allowedManagers) +
           Join(lists.blockedManagers);
}

class AccessTable : public testing::Test
{
protected:
    void SetUp() override { InstallControlPanelModules(); }
};

// A row is known by its address and kind together. The second allowed "10.*.*.*" adds nothing, and
// the blocked one turns the same row over, which keeps id 1 and now reads Yes. The manager pattern
// of the same text is a row of its own, with id 3.
TEST_F(AccessTable, LoadsTheFourListsOneRowPerPatternAndKind)
{
    QVAccessTable table;
    QVAccessLists lists;
    lists.allowedClients = {L"127.0.0.1", L"10.*.*.*", L"10.*.*.*", L"*.*.*.*"};
    lists.blockedClients = {L"10.*.*.*"};
    lists.allowedManagers = {L"10.*.*.*", L"127.0.0.1"};
    table.Load(lists);
    EXPECT_EQ("0:127.0.0.1 (localhost):Client:No 1:10.*.*.*:Client:Yes 2:*.*.*.*:Client:No "
              "3:10.*.*.*:Manager:No 4:127.0.0.1 (localhost):Manager:No ",
              Render(table));
    // The lists are built from the rows, not kept from what was loaded: "10.*.*.*" has left the
    // allowed clients because its row ended up blocked, and the duplicate is gone.
    EXPECT_EQ("[127.0.0.1,*.*.*.*][10.*.*.*][10.*.*.*,127.0.0.1][]", Render(table.MakeLists()));

    // Loading replaces the rows rather than adding to them, so empty lists leave an empty table.
    table.Load(QVAccessLists());
    EXPECT_EQ("", Render(table));
    EXPECT_EQ("[][][][]", Render(table.MakeLists()));
}

TEST_F(AccessTable, AddingTurnsARowOverAndNumbersNewOnesAfterTheLargest)
{
    QVAccessTable table;
    QVAccessLists lists;
    lists.allowedClients = {L"1.*.*.*", L"2.*.*.*", L"3.*.*.*"};
    table.Load(lists);
    // Starts as true so that the check for false proves the call wrote to it.
    bool added = true;
    // Loading gave the ids 0, 1 and 2. This address and kind are already row 1, so that row is
    // turned to blocked and its id comes back.
    EXPECT_EQ(1, table.AddOrUpdateRow(L"2.*.*.*", ENTRY_CLIENT, true, added));
    EXPECT_FALSE(added);
    // The same address as a manager is a new row, and takes the largest id plus one: 2 + 1 = 3.
    EXPECT_EQ(3, table.AddOrUpdateRow(L"2.*.*.*", ENTRY_MANAGER, true, added));
    EXPECT_TRUE(added);
    EXPECT_TRUE(table.RemoveRow(1));
    // Removing an id that is no longer there is reported by false and changes nothing.
    EXPECT_FALSE(table.RemoveRow(1));
    EXPECT_EQ(nullptr, table.FindRow(1));
    EXPECT_TRUE(table.RemoveRow(3));
    // The largest id left is 2: the new row takes 3 again, never 1.
    EXPECT_EQ(3, table.AddOrUpdateRow(L"4.*.*.*", ENTRY_CLIENT, false, added));
    // The rows that stay keep their ids, so an id is not a position: id 2 is now the second row.
    EXPECT_EQ("0:1.*.*.*:Client:No 2:3.*.*.*:Client:No 3:4.*.*.*:Client:No ", Render(table));
    ASSERT_NE(nullptr, table.FindRow(2));
    EXPECT_EQ("3.*.*.*", ToQString(table.FindRow(2)->address).toStdString());
    EXPECT_EQ("[1.*.*.*,3.*.*.*,4.*.*.*][][][]", Render(table.MakeLists()));
}

// Both checks compare the whole address text, so a trailing space or "127.0.0.*" matches neither.
// The local host is protected as client and as manager, "*.*.*.*" only as client.
TEST_F(AccessTable, ProtectedRows)
{
    struct Case
    {
        const wchar_t* address;
        int kind;
        bool localHost;
        bool isProtected;
    } cases[] = {
        {L"127.0.0.1", ENTRY_CLIENT, true, true},   {L"127.0.0.1", ENTRY_MANAGER, true, true},
        {L"*.*.*.*", ENTRY_CLIENT, false, true},    {L"*.*.*.*", ENTRY_MANAGER, false, false},
        {L"127.0.0.*", ENTRY_CLIENT, false, false}, {L"127.0.0.1 ", ENTRY_CLIENT, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ToQString(c.address).toStdString() + " " + std::to_string(c.kind));
        const QVAccessTableRow row{c.address, c.kind, false, 0};
        EXPECT_EQ(c.localHost, QVAccessTable::IsLocalHostRow(row));
        EXPECT_EQ(c.isProtected, QVAccessTable::IsProtectedRow(row));
    }
}

TEST_F(AccessTable, EditsMadeAgainOnListsAnotherManagerChangedChangeOnlyWhatThePersonChanged)
{
    // Leaves the action as a new edit has it, which stands for adding a row or turning it over.
    auto set = [](const wchar_t* address, int kind, bool blocked) {
        QVAccessEdit edit;
        edit.address = address;
        edit.kind = kind;
        edit.blocked = blocked;
        return edit;
    };
    auto remove = [](const wchar_t* address, int kind) {
        QVAccessEdit edit;
        edit.action = QVAccessEdit::REMOVE_ROW;
        edit.address = address;
        edit.kind = kind;
        return edit;
    };
    QVAccessEdit restore;
    restore.action = QVAccessEdit::RESTORE_DEFAULTS;
    // What another manager left on the server: three blocks and a manager.
    QVAccessLists now;
    now.allowedClients = {L"127.0.0.1", L"*.*.*.*"};
    now.blockedClients = {L"10.1.0.5", L"10.*", L"1.2.3"};
    now.allowedManagers = {L"127.0.0.1", L"192.168.1.*"};
    const struct
    {
        const char* name;
        // Applied in order, which matters in the last case: the defaults drop the three blocks and
        // the added manager first, then "50.*.*.*" goes in after them.
        std::vector<QVAccessEdit> edits;
        const char* lists;
    } cases[] = {
        {"none: the lists as they are", {}, "[127.0.0.1,*.*.*.*][10.1.0.5,10.*,1.2.3][127.0.0.1,192.168.1.*][]"},
        {"a block added beside the others",
         {set(L"30.*.*.*", ENTRY_CLIENT, true)},
         "[127.0.0.1,*.*.*.*][10.1.0.5,10.*,1.2.3,30.*.*.*][127.0.0.1,192.168.1.*][]"},
        {"a block turned over, a manager removed",
         {set(L"10.*", ENTRY_CLIENT, false), remove(L"192.168.1.*", ENTRY_MANAGER)},
         "[127.0.0.1,*.*.*.*,10.*][10.1.0.5,1.2.3][127.0.0.1][]"},
        {"a row the other manager removed already stays removed",
         {remove(L"40.*.*.*", ENTRY_CLIENT)},
         "[127.0.0.1,*.*.*.*][10.1.0.5,10.*,1.2.3][127.0.0.1,192.168.1.*][]"},
        {"the local host is never touched",
         {set(L"127.0.0.1", ENTRY_MANAGER, true), remove(L"127.0.0.1", ENTRY_CLIENT)},
         "[127.0.0.1,*.*.*.*][10.1.0.5,10.*,1.2.3][127.0.0.1,192.168.1.*][]"},
        {"the defaults, then an addition",
         {restore, set(L"50.*.*.*", ENTRY_MANAGER, false)},
         "[127.0.0.1,*.*.*.*][][127.0.0.1,50.*.*.*][]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case starts from the same lists. Turning "10.*" over moves it from the blocked
        // clients to the end of the allowed ones, while "1.2.3", which no edit names, comes
        // through as it was.
        EXPECT_EQ(c.lists, Render(QVAccessTable::Compose(now, c.edits)));
    }
}

} // namespace
