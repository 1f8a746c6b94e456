/*
 * Keeps the downloaded log as raw byte chunks, with rows beside them that refer to those bytes by
 * chunk index and offsets, so a cell's text is decoded only when GetCellText is asked for it.
 * Append adds a chunk with its rows and does not enforce the window; the bounds take effect when
 * DropOldest runs, which cuts the front and rebases the rows that stay. The counts of dropped rows
 * and lines survive such a cut, so row ids and displayed numbers stay with their rows, and Clear
 * sets them back to zero.
 */
#include "Projects/ControlPanel/QVLogTableItems.h"

#include "Platform/PlatformFileSystem.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Utils/ResId.h"
#include "Utils/TextEncodings.h"

#include <algorithm>

namespace {

// Column widths of the address and message cells; a marker fills about two thirds of
// each with dashes, so it reads as a rule without widening the column.
constexpr int kAddressColumnWidth = 23;
constexpr int kMessageColumnWidth = 80;
constexpr float kMarkerFill = 0.65f;

// Adds dashes until the share of the width is reached, rounding up: 23 * 0.65 is 14.95 and gives
// 15 dashes, a width of 80 gives 52.
Kel::String MakeDashes(int width)
{
    Kel::String dashes;
    while (static_cast<float>(dashes.GetLength()) < static_cast<float>(width) * kMarkerFill)
        dashes += L'-';
    return dashes;
}

// Keeps the first blank of each run, including one at the very start, so the caller trims
// afterwards. Other white space, such as tabs, passes unchanged.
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

// The rows must already carry the index this chunk gets, the number of chunks held before the
// call, because nothing here adjusts them. Empty bytes change nothing: the rows and the parse
// state passed with them are ignored too.
void LogTableItemList::Append(std::vector<unsigned char> bytes, std::vector<LogRow> rows, const LogParseState& state)
{
    if (bytes.empty())
        return;
    m_ParseState = state;
    m_KeptBytes += bytes.size();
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
    m_KeptBytes = 0;
    m_DroppedRows = 0;
    m_DroppedLines = 0;
}

// Returns how many rows went, 0 when fewer than two are held or both bounds are met. The cut falls
// at the start of the first kept row's line, so earlier lines that have no row go as well.
size_t LogTableItemList::DropOldest()
{
    if (m_Rows.size() < 2 || (m_Rows.size() <= m_MaxRows && m_KeptBytes <= m_MaxBytes))
        return 0;
    // Where each row's line begins, as bytes before it among those kept.
    std::vector<size_t> chunkStarts(m_Chunks.size());
    // With chunks of 100 and 50 bytes the starts are 0 and 100; a line at offset 20 of the second
    // has 120 bytes before it, and cutting there leaves 30.
    for (size_t i = 1; i < m_Chunks.size(); ++i)
        chunkStarts[i] = chunkStarts[i - 1] + m_Chunks[i - 1].size();
    // A message or status row has two pieces on its line, and the earlier one is the nearer to the
    // line's start. For the other kinds only textStart counts. From there it walks back to just
    // after the previous line feed, or to the chunk's start.
    auto lineStart = [&](const LogRow& row) {
        const std::vector<unsigned char>& chunk = m_Chunks[row.chunk];
        size_t at = row.kind == LogRowKind::MESSAGE || row.kind == LogRowKind::STATUS
                        ? std::min(row.fieldStart, row.textStart)
                        : row.textStart;
        at = std::min(at, chunk.size());
        while (at > 0 && chunk[at - 1] != '\n')
            --at;
        return at;
    };
    const size_t keepRows = m_MaxRows / 4 * kKeptQuartersAfterDrop;
    const size_t keepBytes = m_MaxBytes / 4 * kKeptQuartersAfterDrop;
    size_t first = m_Rows.size() > keepRows ? m_Rows.size() - keepRows : 0;
    // The last row always stays.
    while (first + 1 < m_Rows.size() &&
           m_KeptBytes - (chunkStarts[m_Rows[first].chunk] + lineStart(m_Rows[first])) > keepBytes)
        ++first;
    if (first == 0)
        return 0;

    const uint32_t cutChunk = m_Rows[first].chunk;
    const size_t cut = lineStart(m_Rows[first]);
    // Counted while the bytes are still there: whole chunks before the cut, then the part of the
    // cut chunk in front of it.
    for (uint32_t i = 0; i < cutChunk; ++i)
        m_DroppedLines +=
            static_cast<uint64_t>(CountLogLines(reinterpret_cast<const char*>(m_Chunks[i].data()), m_Chunks[i].size()));
    m_DroppedLines +=
        static_cast<uint64_t>(CountLogLines(reinterpret_cast<const char*>(m_Chunks[cutChunk].data()), cut));
    m_KeptBytes -= chunkStarts[cutChunk] + cut;
    // A fresh vector instead of an erase in place, since erasing from a vector keeps its capacity
    // and would not give the memory back.
    if (cut > 0)
        m_Chunks[cutChunk] = std::vector<unsigned char>(m_Chunks[cutChunk].begin() + static_cast<ptrdiff_t>(cut),
                                                        m_Chunks[cutChunk].end());
    m_Chunks.erase(m_Chunks.begin(), m_Chunks.begin() + cutChunk);
    m_Rows.erase(m_Rows.begin(), m_Rows.begin() + static_cast<ptrdiff_t>(first));
    for (LogRow& row : m_Rows)
    {
        // Only rows in the cut chunk move within their bytes: with a cut at 100, a textStart of
        // 140 becomes 40. A fieldStart before the cut becomes 0, as the unsigned subtraction would
        // wrap. The test must come before the chunk index is lowered below.
        if (row.chunk == cutChunk)
        {
            row.fieldStart = row.fieldStart >= cut ? static_cast<uint32_t>(row.fieldStart - cut) : 0;
            row.textStart = static_cast<uint32_t>(row.textStart - cut);
        }
        row.chunk -= cutChunk;
    }
    m_DroppedRows += first;
    return first;
}

// A row's id is its position since the last Clear, modulo kRowIdRange. If the range were 1000 and
// 2995 rows were dropped, id 3 would give (3 + 1000 - 995) % 1000 = 8, the ninth kept row. Adding
// the range first keeps the unsigned subtraction from wrapping. The id of a dropped row lands past
// the kept rows and gives null.
const LogRow* LogTableItemList::FindByRowId(int rowId) const
{
    if (rowId < 0 || rowId >= kRowIdRange)
        return nullptr;
    const uint64_t range = kRowIdRange;
    const size_t index = static_cast<size_t>((static_cast<uint64_t>(rowId) + range - m_DroppedRows % range) % range);
    return index < m_Rows.size() ? &m_Rows[index] : nullptr;
}

Kel::String LogTableItemList::Decode(const LogRow& row, uint32_t start, uint32_t length) const
{
    Kel::String text;
    // The sum is taken in 64 bits so that two large 32-bit values cannot wrap and pass the check.
    // A span outside its chunk gives empty text.
    if (row.chunk < m_Chunks.size() && uint64_t(start) + length <= m_Chunks[row.chunk].size())
        DecodeUTF8ToStringReplacing(m_Chunks[row.chunk].data() + start, length, text);
    return text;
}

// Returns false for an unknown row or column and leaves text as it was.
bool LogTableItemList::GetCellText(int rowId, int columnId, Kel::String& text) const
{
    const LogRow* row = FindByRowId(rowId);
    if (!row)
        return false;
    switch (columnId)
    {
        case LOG_COLUMN_LINE:
            // Counts rows, not server lines, and goes on across a cut: after 500 dropped rows the
            // first kept one shows 501.
            text = Kel::String::FromInt64(
                static_cast<int64_t>(m_DroppedRows + static_cast<uint64_t>(row - m_Rows.data()) + 1));
            return true;
        case LOG_COLUMN_TIME:
            if (row->time == LogRow::kNoTime)
                text = Kel::String();
            else if (row->sinceStart)
                // The server's start was not known: the time as the log holds it.
                text = Kel::String(ResId(ControlPanelString::IDS_LOG_SECONDS_SINCE_START),
                                   Kel::String::FromInt64(row->time));
            else
                text = TimeFormatter::Format(row->time, TimeFormatter::SHORT_DATE_TIME_SECONDS);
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

// Copies every kept byte in order, including lines that have no row; after a cut the text begins
// at the first kept row's line.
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
    // Leaves out the final line feed, then looks for the one before it: "a\nb\n" gives "b".
    // Stepping back from the end needs a chunk that is not empty, which is why Append turns empty
    // ones away.
    auto end = chunk.end() - 1;
    auto start = end;
    while (start != chunk.begin() && start[-1] != '\n')
        --start;
    return std::string(start, end);
}

// The pieces point into the chunks, so the log is not joined into a second copy first; the chunks
// must stay unchanged until the write returns. The result and the reason are those of the platform
// call.
bool LogTableItemList::SaveText(const std::string& path, std::string& reason) const
{
    std::vector<Platform::BytesToWrite> pieces;
    for (const std::vector<unsigned char>& chunk : m_Chunks)
        pieces.push_back(Platform::BytesToWrite{chunk.data(), chunk.size()});
    return Platform::WriteFileReplacing(path, pieces, reason);
}
