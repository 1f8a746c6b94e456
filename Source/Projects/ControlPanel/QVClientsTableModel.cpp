/*
 * Holds the clients' rows in one vector and finds them through two indexes that store positions in
 * it, one by client id and one by row id. A merge matches snapshot records to rows by client id
 * and stamps the rows it meets with the current mark, so the rows left with an older mark are
 * those to drop at its end. Appending a row extends both indexes in place, while removals shift
 * positions and therefore end in a full rebuild. The same rebuild recounts the text total. Address
 * parsing and elapsed-time wording stand beside the model as free functions.
 */
#include "Projects/ControlPanel/QVClientsTableModel.h"

#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVAddressText.h"
#include "Protocol/QVServerStatus.h"
#include "Utils/EscapedText.h"
#include "Utils/ResId.h"

#include <algorithm>
#include <arpa/inet.h>

namespace {

// The code page the status record's address is read in.
const int kAddressCodePage = 0;
// "a.b.c.d" at most, before the port's parenthesis.
const size_t kMaxDottedLength = 15;
// A port fills these low bits exactly, so the address above it decides the order first. The value
// needs 48 bits at most and cannot equal kUnreadAddress.
const int kPortBits = 16;
const size_t kMaxPortDigits = 5;
const uint64_t kMaxPort = 65535;

Kel::String Text(int id)
{
    return LoadResIdString(ResId(id));
}

// The merge adds this for a new row and Reindex sums it again, so both must count the same fields.
// The machine id counts in bytes.
size_t TextCharacters(const QVClientsTableRow& row)
{
    return row.address.GetLength() + row.host.GetLength() + row.machineId.size() + row.machineName.GetLength() +
           row.userName.GetLength();
}

} // namespace

uint64_t AddressOrder(const std::string& address)
{
    const size_t open = address.find('(');
    // A '(' that was found proves the text is not empty, so back() may be called; the tests must
    // stay in this order.
    if (open == std::string::npos || open > kMaxDottedLength || address.back() != ')')
        return QVClientsTableRow::kUnreadAddress;
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.substr(0, open).c_str(), &parsed) != 1)
        return QVClientsTableRow::kUnreadAddress;
    const size_t digits = address.size() - open - 2;
    if (digits == 0 || digits > kMaxPortDigits)
        return QVClientsTableRow::kUnreadAddress;
    uint64_t port = 0;
    for (size_t i = open + 1; i < address.size() - 1; ++i)
    {
        if (address[i] < '0' || address[i] > '9')
            return QVClientsTableRow::kUnreadAddress;
        port = port * 10 + uint64_t(address[i] - '0');
    }
    if (port > kMaxPort)
        return QVClientsTableRow::kUnreadAddress;
    return (uint64_t(ntohl(parsed.s_addr)) << kPortBits) | port;
}

QVClientsTableModel::QVClientsTableModel() = default;

QVClientsTableChanges QVClientsTableModel::Merge(const QVServerStatus& status, int& nextRowId)
{
    QVClientsTableChanges changes;
    changes.removed = BeginMerge(status);
    MergeRecords(status, 0, status.m_Clients.size(), nextRowId, changes);
    const std::vector<int> gone = EndMerge();
    changes.removed.insert(changes.removed.end(), gone.begin(), gone.end());
    return changes;
}

std::vector<int> QVClientsTableModel::BeginMerge(const QVServerStatus& status)
{
    std::vector<int> removed;
    // An equal uptime is no restart, so merging the same snapshot twice keeps the rows.
    if (status.m_Uptime < m_LastUptime)
    {
        removed.reserve(m_Rows.size());
        for (const QVClientsTableRow& row : m_Rows)
            removed.push_back(row.rowId);
        m_Rows.clear();
        Reindex();
    }
    m_LastUptime = status.m_Uptime;
    // Room for the snapshot's clients at once: the rows are not moved again and again
    // while a full server's clients join.
    const size_t rows = std::max(m_Rows.size(), status.m_Clients.size());
    m_Rows.reserve(rows);
    m_IndexByClientId.Reserve(rows);
    // A fresh mark: no row carries it yet. Marks come round again only after four
    // billion merges; every row is marked anew then.
    if (++m_MergeMark == 0)
    {
        for (QVClientsTableRow& row : m_Rows)
            row.mergeMark = 0;
        // Zero is skipped because the rows were just reset to it: with mark 0 they would all pass
        // as already named.
        m_MergeMark = 1;
    }
    return removed;
}

void QVClientsTableModel::MergeRecords(const QVServerStatus& status, size_t from, size_t to, int& nextRowId,
                                       QVClientsTableChanges& changes)
{
    to = std::min(to, status.m_Clients.size());
    for (size_t i = from; i < to; ++i)
    {
        const QVStatusClientInfo& client = status.m_Clients[i];
        // Rows appended earlier in this merge are found too, since each is indexed as soon as it
        // is made.
        const int known = m_IndexByClientId.Find(client.m_Id);
        if (known < 0)
        {
            QVClientsTableRow row;
            row.address = Kel::String(client.m_Address.c_str(), kAddressCodePage);
            row.host = HostWithoutPort(row.address);
            row.addressOrder = AddressOrder(client.m_Address);
            row.clientId = client.m_Id;
            row.secondsConnected = client.m_ConnectedSeconds;
            row.lastResponse = client.m_LastResponse;
            row.rowId = nextRowId++;
            row.machineId = client.m_MachineId;
            row.machineName = EscapeControlCharacters(client.m_ComputerName);
            row.userName = EscapeControlCharacters(client.m_UserName);
            row.machineNameKey = LowerCaseTextKey::Of(row.machineName);
            row.userNameKey = LowerCaseTextKey::Of(row.userName);
            row.mergeMark = m_MergeMark;
            changes.added.push_back(row.rowId);
            m_TextCharacters += TextCharacters(row);
            // The size before push_back is the new row's position. The id and texts are read
            // before the move below empties the row.
            m_IndexByClientId.Insert(row.clientId, static_cast<int>(m_Rows.size()));
            m_Rows.push_back(std::move(row));
            // Must follow push_back: the row id is read from m_Rows at that position.
            IndexRowId(m_Rows.size() - 1);
            continue;
        }
        // A second record of a client named already in this merge.
        QVClientsTableRow& row = m_Rows[static_cast<size_t>(known)];
        if (row.mergeMark == m_MergeMark)
            continue;
        row.mergeMark = m_MergeMark;
        if (row.secondsConnected != client.m_ConnectedSeconds || row.lastResponse != client.m_LastResponse)
        {
            row.secondsConnected = client.m_ConnectedSeconds;
            row.lastResponse = client.m_LastResponse;
            changes.updated.push_back(row.rowId);
        }
    }
}

std::vector<int> QVClientsTableModel::EndMerge()
{
    std::vector<int> removed;
    const auto unnamed = [this](const QVClientsTableRow& row) { return row.mergeMark != m_MergeMark; };
    // Looked at first so that a merge that loses no client skips the rebuild of the indexes.
    if (std::any_of(m_Rows.begin(), m_Rows.end(), unnamed))
        RemoveRowsWhere([&](size_t index) {
            if (!unnamed(m_Rows[index]))
                return false;
            removed.push_back(m_Rows[index].rowId);
            return true;
        });
    return removed;
}

std::vector<int> QVClientsTableModel::RemoveAll()
{
    std::vector<int> removed;
    removed.reserve(m_Rows.size());
    for (const QVClientsTableRow& row : m_Rows)
        removed.push_back(row.rowId);
    m_Rows.clear();
    Reindex();
    // Otherwise the next snapshot's uptime would be compared with a clock that no longer applies.
    m_LastUptime = 0;
    return removed;
}

// With first id 40 and positions {0, -1, 1}, id 42 is at entry 2 and answers the second row, while
// 41 (gone), 39 and 43 answer null.
const QVClientsTableRow* QVClientsTableModel::GetRow(int rowId) const
{
    const int64_t at = int64_t(rowId) - m_FirstRowId;
    if (at < 0 || at >= static_cast<int64_t>(m_PositionByRowId.size()))
        return nullptr;
    const int position = m_PositionByRowId[static_cast<size_t>(at)];
    return position < 0 ? nullptr : &m_Rows[static_cast<size_t>(position)];
}

void QVClientsTableModel::IndexRowId(size_t position)
{
    const int rowId = m_Rows[position].rowId;
    // The first row sets the base of the index anew, so ids given out before it take no entries.
    if (position == 0)
    {
        m_PositionByRowId.clear();
        m_FirstRowId = rowId;
    }
    const int64_t at = int64_t(rowId) - m_FirstRowId;
    // Ids given out of order (not by the page) are indexed anew.
    if (at < static_cast<int64_t>(m_PositionByRowId.size()))
    {
        Reindex();
        return;
    }
    // Skipped ids are filled with -1: with base 40 and 3 entries, id 45 grows the index to 6, and
    // 43 and 44 find no row.
    m_PositionByRowId.resize(static_cast<size_t>(at) + 1, -1);
    m_PositionByRowId[static_cast<size_t>(at)] = static_cast<int>(position);
}

int QVClientsTableModel::FindRowId(int clientId) const
{
    const int position = m_IndexByClientId.Find(clientId);
    return position < 0 ? -1 : m_Rows[static_cast<size_t>(position)].rowId;
}

std::vector<int> QVClientsTableModel::RemoveRows(const std::vector<int>& rowIds)
{
    std::vector<int> clientIds;
    std::vector<bool> doomed(m_Rows.size(), false);
    for (int rowId : rowIds)
    {
        const QVClientsTableRow* row = GetRow(rowId);
        const size_t position = row ? static_cast<size_t>(row - m_Rows.data()) : 0;
        // An id given twice is answered once. Rows are only marked here, so the positions hold
        // until the single removal below.
        if (row && !doomed[position])
        {
            doomed[position] = true;
            clientIds.push_back(row->clientId);
        }
    }
    if (!clientIds.empty())
        RemoveRowsWhere([&](size_t index) { return doomed[index]; });
    return clientIds;
}

// The predicate is asked about row i before that row moves, and writes only reach positions
// already passed, so it may read m_Rows[i]. For A B C D without B, C moves to 1, D to 2, and the
// size becomes 3.
void QVClientsTableModel::RemoveRowsWhere(const std::function<bool(size_t index)>& doomed)
{
    // One pass in place keeps the order of the rows that stay, however many go.
    size_t kept = 0;
    for (size_t i = 0; i < m_Rows.size(); ++i)
    {
        if (doomed(i))
            continue;
        if (kept != i)
            m_Rows[kept] = std::move(m_Rows[i]);
        ++kept;
    }
    m_Rows.resize(kept);
    Reindex();
}

// Needed after any change of positions. The lowest and highest row ids are searched for, so rows
// need not be in id order: ids 7, 9, 10 give base 7 and positions {0, -1, 1, 2}.
void QVClientsTableModel::Reindex()
{
    m_IndexByClientId.Release();
    m_IndexByClientId.Reserve(m_Rows.size());
    m_PositionByRowId.clear();
    m_TextCharacters = 0;
    for (const QVClientsTableRow& row : m_Rows)
        m_TextCharacters += TextCharacters(row);
    int first = m_Rows.empty() ? 0 : m_Rows.front().rowId;
    int last = first;
    for (size_t i = 0; i < m_Rows.size(); ++i)
    {
        m_IndexByClientId.Insert(m_Rows[i].clientId, static_cast<int>(i));
        first = std::min(first, m_Rows[i].rowId);
        last = std::max(last, m_Rows[i].rowId);
    }
    m_FirstRowId = first;
    if (m_Rows.empty())
        return;
    m_PositionByRowId.assign(static_cast<size_t>(int64_t(last) - first + 1), -1);
    for (size_t i = 0; i < m_Rows.size(); ++i)
        m_PositionByRowId[static_cast<size_t>(m_Rows[i].rowId - first)] = static_cast<int>(i);
}

// 125 gives 2 minutes and 5 seconds, 120 leaves the seconds out, and 3661 gives 61 minutes and 1
// second. Negative input has no positive minutes or rest, so it ends in the empty text.
Kel::String FormatTimeAgo(int seconds)
{
    using namespace ControlPanelString;
    const int minutes = seconds / 60;
    const int rest = seconds % 60;
    Kel::String text;
    if (minutes > 0)
    {
        text = Kel::String::FromInt(minutes) + L" " + Text(minutes == 1 ? IDS_MINUTE : IDS_MINUTES) + L" ";
        if (rest <= 0)
            return text + Text(IDS_AGO);
        text += Text(IDS_AND) + L" ";
    }
    else if (rest <= 0)
        return Kel::String();
    return text + Kel::String::FromInt(rest) + L" " + Text(rest == 1 ? IDS_SECOND : IDS_SECONDS) + L" " + Text(IDS_AGO);
}
