#include "Projects/ControlPanel/QVLogTableItems.h"

#include "Platform/PlatformFileSystem.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Utils/ResId.h"
#include "Utils/TextEncodings.h"

namespace {

// Column widths of the address and message cells; a marker fills about two thirds of
// each with dashes, so it reads as a rule without widening the column.
constexpr int kAddressColumnWidth = 23;
constexpr int kMessageColumnWidth = 80;
constexpr float kMarkerFill = 0.65f;

Kel::String MakeDashes(int width)
{
    Kel::String dashes;
    while (static_cast<float>(dashes.GetLength()) < static_cast<float>(width) * kMarkerFill)
        dashes += L'-';
    return dashes;
}

Kel::String CollapseBlanks(const Kel::String& text)
{
    Kel::String collapsed;
    for (size_t i = 0; i < text.GetLength(); ++i)
        if (text[i] != L' ' || collapsed.IsEmpty() || collapsed[collapsed.GetLength() - 1] != L' ')
            collapsed += text[i];
    return collapsed;
}

// The label a row of that kind shows in the address column (looked up when drawn, so
// that a language change shows at once); 0 when the row shows its own text there.
int AddressLabelOf(LogRowKind kind)
{
    switch (kind)
    {
        case LogRowKind::STATUS: return ControlPanelString::IDS_STATUS;
        case LogRowKind::COMMENT: return ControlPanelString::IDS_COMMENT;
        default: return 0;
    }
}

// The label of the server's own notes in the address column, for the kinds without
// one of the string table.
const wchar_t* OwnLabelOf(LogRowKind kind)
{
    switch (kind)
    {
        case LogRowKind::NOTE: return LogTableItemList::kServerNoteLabel;
        default: return nullptr;
    }
}

} // namespace

const wchar_t LogTableItemList::kServerNoteLabel[] = L"(Server)";

LogTableItemList::LogTableItemList() = default;
LogTableItemList::~LogTableItemList() = default;

void LogTableItemList::Append(std::vector<unsigned char> bytes, std::vector<LogRow> rows,
                              const LogParseState& state)
{
    if (bytes.empty())
        return;
    m_ParseState = state;
    m_Chunks.push_back(std::move(bytes));
    if (m_Rows.empty())
        m_Rows = std::move(rows);
    else
        m_Rows.insert(m_Rows.end(), rows.begin(), rows.end());
}

void LogTableItemList::Clear()
{
    // Given back, not kept for the next log.
    std::vector<std::vector<unsigned char>>().swap(m_Chunks);
    std::vector<LogRow>().swap(m_Rows);
    m_ParseState = LogParseState();
}

const LogRow* LogTableItemList::FindByRowId(int rowId) const
{
    return rowId >= 0 && static_cast<size_t>(rowId) < m_Rows.size() ? &m_Rows[static_cast<size_t>(rowId)] : nullptr;
}

Kel::String LogTableItemList::Decode(const LogRow& row, uint32_t start, uint32_t length) const
{
    Kel::String text;
    if (row.chunk < m_Chunks.size() && uint64_t(start) + length <= m_Chunks[row.chunk].size())
        DecodeUTF8ToStringReplacing(m_Chunks[row.chunk].data() + start, length, text);
    return text;
}

bool LogTableItemList::GetCellText(int rowId, int columnId, Kel::String& text) const
{
    const LogRow* row = FindByRowId(rowId);
    if (!row)
        return false;
    switch (columnId)
    {
        case LOG_COLUMN_LINE: text = Kel::String::FromInt(rowId + 1); return true;
        case LOG_COLUMN_TIME:
            text = row->time == LogRow::kNoTime
                       ? Kel::String()
                       : TimeFormatter::Format(row->time, TimeFormatter::SHORT_DATE_TIME_SECONDS);
            return true;
        case LOG_COLUMN_ADDRESS:
            if (row->kind == LogRowKind::MARKER)
                text = MakeDashes(kAddressColumnWidth);
            else if (const int label = AddressLabelOf(row->kind))
                text = LoadResIdString(ResId(label));
            else if (const wchar_t* own = OwnLabelOf(row->kind))
                text = Kel::String(own);
            else
                text = Decode(*row, row->fieldStart, row->fieldLength);
            return true;
        case LOG_COLUMN_MESSAGE:
            if (row->kind == LogRowKind::MARKER)
                text = MakeDashes(kMessageColumnWidth);
            else if (row->kind == LogRowKind::STATUS)
                text = CollapseBlanks(Decode(*row, row->fieldStart, row->fieldLength) + L": " +
                                      Decode(*row, row->textStart, row->textLength))
                           .Trim();
            else
                text = Decode(*row, row->textStart, row->textLength);
            return true;
        default: return false;
    }
}

std::string LogTableItemList::GetText() const
{
    std::string text;
    for (const std::vector<unsigned char>& chunk : m_Chunks)
        text.append(chunk.begin(), chunk.end());
    return text;
}

std::string LogTableItemList::GetLastLine() const
{
    if (m_Chunks.empty())
        return std::string();
    // Chunks hold whole lines: the last byte is a line feed.
    const std::vector<unsigned char>& chunk = m_Chunks.back();
    auto end = chunk.end() - 1;
    auto start = end;
    while (start != chunk.begin() && start[-1] != '\n')
        --start;
    return std::string(start, end);
}

bool LogTableItemList::SaveText(const std::string& path, std::string& reason) const
{
    std::vector<Platform::BytesToWrite> pieces;
    for (const std::vector<unsigned char>& chunk : m_Chunks)
        pieces.push_back(Platform::BytesToWrite{chunk.data(), chunk.size()});
    return Platform::WriteFileReplacing(path, pieces, reason);
}
