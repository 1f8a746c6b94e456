// The clients page's rows over successive status snapshots, and the "ago" texts of
// its Last Polled column.
#include "Gui/Drawing/QtStringBridge.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVClientsTableModel.h"
#include "Protocol/QVServerStatus.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Utf8(const Kel::String& text)
{
    return ToQString(text).toStdString();
}

struct ClientRecord
{
    int id;
    const char* address;
    const wchar_t* user;
    int connected;
    int lastResponse;
};

// The computer name is the same for every client and the machine id follows from the client id,
// such as "m7" for 7. Render prints neither, so these tests would not notice a change in them.
QVServerStatus Snapshot(int uptime, const std::vector<ClientRecord>& records)
{
    QVServerStatus status;
    status.m_Uptime = uptime;
    for (const ClientRecord& record : records)
    {
        QVStatusClientInfo client;
        client.m_Id = record.id;
        client.m_Address = record.address;
        client.m_UserName = record.user;
        client.m_ComputerName = L"pc";
        client.m_MachineId = "m" + std::to_string(record.id);
        client.m_ConnectedSeconds = record.connected;
        client.m_LastResponse = record.lastResponse;
        status.m_Clients.push_back(client);
    }
    return status;
}

// "row:client:address:user:connected:last" per row, in model order.
std::string Render(const QVClientsTableModel& model)
{
    std::string out;
    for (size_t i = 0; i < model.GetCount(); ++i)
    {
        const QVClientsTableRow& row = model.GetAt(i);
        out += std::to_string(row.rowId) + ":" + std::to_string(row.clientId) + ":" + Utf8(row.address) + ":" +
               Utf8(row.userName) + ":" + std::to_string(row.secondsConnected) + ":" +
               std::to_string(row.lastResponse) + " ";
    }
    return out;
}

// Each id is followed by a space, the last one too: 0 and 1 give "0 1 ", and no ids give an empty
// string.
std::string Ids(const std::vector<int>& ids)
{
    std::string out;
    for (int id : ids)
        out += std::to_string(id) + " ";
    return out;
}

TEST(ClientsModel, RowsFollowSnapshotsByClientId)
{
    QVClientsTableModel model;
    // The counter lives outside the model and is not reset between steps, so new rows take the ids
    // 0 to 4 over the whole run.
    int nextRowId = 0;
    // The steps run in order on one model, so each expectation builds on the rows the earlier
    // steps left; moving or dropping a step changes those after it.
    struct Step
    {
        const char* name;
        // An uptime lower than the last one merged marks a restart. It falls from 20 to 3 in the
        // fourth step, so client 7 loses row 0 and returns as row 3 with its new address and name.
        int uptime;
        std::vector<ClientRecord> records;
        // The first three hold row ids, not client ids. In the second step client 8 is gone, which
        // removes row 1; client 9 is new and gets row 2; client 7 keeps row 0, updated for its
        // times alone.
        std::string removed, added, updated, rows;
    } steps[] = {
        {"first snapshot, an id twice counts once",
         10,
         {{7, "10.0.0.7(100)", L"ann", 5, 9}, {8, "10.0.0.8(100)", L"bob", 4, 9}, {7, "10.9.9.9(1)", L"eve", 1, 1}},
         "",
         "0 1 ",
         "",
         "0:7:10.0.0.7(100):ann:5:9 1:8:10.0.0.8(100):bob:4:9 "},
        {"one left, one new with the next id, texts sticky, times follow",
         20,
         {{9, "10.0.0.9(100)", L"cy", 1, 20}, {7, "10.1.1.1(5)", L"<b>x</b>", 15, 19}},
         "1 ",
         "2 ",
         "0 ",
         "0:7:10.0.0.7(100):ann:15:19 2:9:10.0.0.9(100):cy:1:20 "},
        {"nothing changed",
         20,
         {{9, "10.0.0.9(100)", L"cy", 1, 20}, {7, "", L"", 15, 19}},
         "",
         "",
         "",
         "0:7:10.0.0.7(100):ann:15:19 2:9:10.0.0.9(100):cy:1:20 "},
        {"a restart reuses ids: every row goes first, ids never reused",
         3,
         {{7, "10.0.0.50(7)", L"dan", 2, 3}, {1, "no paren", L"", 1, 3}},
         "0 2 ",
         "3 4 ",
         "",
         "3:7:10.0.0.50(7):dan:2:3 4:1:no paren::1:3 "},
        {"empty snapshot", 4, {}, "3 4 ", "", "", ""},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        const QVClientsTableChanges changes = model.Merge(Snapshot(step.uptime, step.records), nextRowId);
        EXPECT_EQ(step.removed, Ids(changes.removed));
        EXPECT_EQ(step.added, Ids(changes.added));
        EXPECT_EQ(step.updated, Ids(changes.updated));
        EXPECT_EQ(step.rows, Render(model));
        for (size_t i = 0; i < model.GetCount(); ++i)
        {
            // Comparing addresses shows that both lookups reach the same stored row, not an equal
            // copy.
            EXPECT_EQ(&model.GetAt(i), model.GetRow(model.GetAt(i).rowId));
            EXPECT_EQ(model.GetAt(i).rowId, model.FindRowId(model.GetAt(i).clientId));
        }
    }
    // Row 0 and client 7 both existed earlier in the run; after the empty snapshot the lookups
    // answer null and -1 for them.
    EXPECT_EQ(nullptr, model.GetRow(0));
    EXPECT_EQ(-1, model.FindRowId(7));
}

TEST(ClientsModel, RemovingRowsAnswersTheirClientsAndKeepsTheOthersFindable)
{
    QVClientsTableModel model;
    int nextRowId = 0;
    model.Merge(Snapshot(1, {{1, "a(1)", L"", 0, 0}, {2, "b(1)", L"", 0, 0}, {3, "c(1)", L"", 0, 0}}), nextRowId);
    // The answer holds client ids in the order the rows were asked for: row 1 was client 2 and row
    // 0 client 1. The unknown row 99 and the repeated 1 add nothing.
    EXPECT_EQ("2 1 ", Ids(model.RemoveRows({1, 99, 0, 1})));
    // Client 3 keeps row id 2 although it is now at position 0, so a row id must not be used as an
    // index.
    EXPECT_EQ("2:3:c(1)::0:0 ", Render(model));
    EXPECT_EQ(2, model.FindRowId(3));
    EXPECT_EQ(-1, model.FindRowId(1));
    EXPECT_EQ("", Ids(model.RemoveRows({})));
}

TEST(ClientsModel, TimeAgoTexts)
{
    InstallControlPanelModules();
    // Minutes do not roll over into hours: 3725 is 62 * 60 + 5. A zero seconds part is left out,
    // as at 60, and zero or negative times give an empty text.
    struct Case
    {
        int seconds;
        const char* text;
    } cases[] = {
        {0, ""},
        {1, "1 second ago"},
        {59, "59 seconds ago"},
        {60, "1 minute ago"},
        {61, "1 minute and 1 second ago"},
        {125, "2 minutes and 5 seconds ago"},
        {3725, "62 minutes and 5 seconds ago"},
        {-5, ""},
        {-65, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(c.text, Utf8(FormatTimeAgo(c.seconds)));
    }
}

} // namespace
