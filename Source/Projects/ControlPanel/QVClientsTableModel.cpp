#include "Projects/ControlPanel/QVClientsTableModel.h"

#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Protocol/QVServerStatus.h"
#include "Utils/ResId.h"

#include <unordered_set>

namespace {

Kel::String Text(int id)
{
    return LoadResIdString(ResId(id));
}

} // namespace

QVClientsTableModel::QVClientsTableModel() = default;

QVClientsTableChanges QVClientsTableModel::Merge(const QVServerStatus& status, int& nextRowId)
{
    QVClientsTableChanges changes;
    if (status.m_Uptime < m_LastUptime)
    {
        for (const QVClientsTableRow& row : m_Rows)
            changes.removed.push_back(row.rowId);
        m_Rows.clear();
        Reindex();
    }
    m_LastUptime = status.m_Uptime;

    std::unordered_set<int> seen;
    for (const auto& client : status.m_Clients)
    {
        if (!seen.insert(client.m_Id).second)
            continue;
        const auto known = m_IndexByClientId.find(client.m_Id);
        if (known == m_IndexByClientId.end())
        {
            QVClientsTableRow row;
            row.address = Kel::String(client.m_Address.c_str(), 0);
            row.clientId = client.m_Id;
            row.secondsConnected = client.m_ConnectedSeconds;
            row.lastResponse = client.m_LastResponse;
            row.rowId = nextRowId++;
            row.machineId = client.m_MachineId;
            row.machineName = client.m_ComputerName;
            row.userName = client.m_UserName;
            changes.added.push_back(row.rowId);
            m_Rows.push_back(std::move(row));
            continue;
        }
        QVClientsTableRow& row = m_Rows[known->second];
        if (row.secondsConnected != client.m_ConnectedSeconds || row.lastResponse != client.m_LastResponse)
        {
            row.secondsConnected = client.m_ConnectedSeconds;
            row.lastResponse = client.m_LastResponse;
            changes.updated.push_back(row.rowId);
        }
    }

    RemoveRowsWhere([&](const QVClientsTableRow& row) {
        if (seen.count(row.clientId) != 0)
            return false;
        changes.removed.push_back(row.rowId);
        return true;
    });
    return changes;
}

const QVClientsTableRow* QVClientsTableModel::GetRow(int rowId) const
{
    const auto found = m_IndexByRowId.find(rowId);
    return found == m_IndexByRowId.end() ? nullptr : &m_Rows[found->second];
}

int QVClientsTableModel::FindRowId(int clientId) const
{
    const auto found = m_IndexByClientId.find(clientId);
    return found == m_IndexByClientId.end() ? -1 : m_Rows[found->second].rowId;
}

std::vector<int> QVClientsTableModel::RemoveRows(const std::vector<int>& rowIds)
{
    std::vector<int> clientIds;
    std::unordered_set<int> doomed;
    for (int rowId : rowIds)
    {
        const QVClientsTableRow* row = GetRow(rowId);
        if (row != nullptr && doomed.insert(rowId).second)
            clientIds.push_back(row->clientId);
    }
    if (!doomed.empty())
        RemoveRowsWhere([&](const QVClientsTableRow& row) { return doomed.count(row.rowId) != 0; });
    return clientIds;
}

void QVClientsTableModel::RemoveRowsWhere(const std::function<bool(const QVClientsTableRow&)>& doomed)
{
    // One pass in place keeps the order of the rows that stay, however many go.
    size_t kept = 0;
    for (size_t i = 0; i < m_Rows.size(); ++i)
    {
        if (doomed(m_Rows[i]))
            continue;
        if (kept != i)
            m_Rows[kept] = std::move(m_Rows[i]);
        ++kept;
    }
    m_Rows.resize(kept);
    Reindex();
}

void QVClientsTableModel::Reindex()
{
    m_IndexByClientId.clear();
    m_IndexByRowId.clear();
    for (size_t i = 0; i < m_Rows.size(); ++i)
    {
        m_IndexByClientId.emplace(m_Rows[i].clientId, i);
        m_IndexByRowId.emplace(m_Rows[i].rowId, i);
    }
}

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
