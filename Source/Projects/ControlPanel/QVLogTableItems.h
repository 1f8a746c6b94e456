// The log page's content: the bytes downloaded since the last Clear, kept once, as
// received and in order (Save As writes them as they are), and one compact row per
// line that says something (a client's message, a separator mark, a line of the
// server's status block or a plain comment), whose cell texts are read from those
// bytes only when the table asks for them. A million rows cost their bytes and about
// 40 bytes each. The list keeps a bounded window of the log: past kMaxKeptRows rows or
// kMaxKeptBytes bytes the oldest go (whole lines, with their rows) until a quarter is
// free again, so the panel's memory stays bounded however long the log grows and the
// page stays open. Rows are numbered on from 1 since Clear (the Line column), dropped
// ones included; a row's id in the table is its number less one, modulo kRowIdRange.
// GUI thread only.
#pragma once

#include "Projects/ControlPanel/QVLogLines.h"
#include "Utils/KelString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The columns of the log table, by column id.
enum LogTableColumn : int
{
    LOG_COLUMN_LINE = 0,
    LOG_COLUMN_TIME = 1,
    LOG_COLUMN_ADDRESS = 2,
    LOG_COLUMN_MESSAGE = 3,
};

class LogTableItemList
{
public:
    // The address column of a note of the server's own.
    static const wchar_t kServerNoteLabel[];
    // The window kept: with the table view's own cost of a row (some 150 bytes), the
    // rows' places (40 bytes) and the bytes, a full window is about 140 MB, and a
    // download of the server's whole log fits beside it under 400 MB. The log page
    // keeps the share of it that a full clients table leaves (QVPanelMemoryBudget).
    static constexpr size_t kMaxKeptRows = 400000;
    static constexpr size_t kMaxKeptBytes = size_t(48) << 20;
    // What a drop leaves of each bound, in quarters.
    static constexpr size_t kKeptQuartersAfterDrop = 3;
    // Row ids repeat after this many rows; far more than a window holds.
    static constexpr int kRowIdRange = 1 << 30;

    LogTableItemList();
    ~LogTableItemList();
    LogTableItemList(const LogTableItemList&) = delete;
    LogTableItemList& operator=(const LogTableItemList&) = delete;

    // Takes a downloaded chunk of whole lines, the rows ParseLogChunk read from it
    // with the chunk index GetChunkCount() and the state GetParseState() answered
    // before, and the state it left. An empty chunk adds nothing.
    void Append(std::vector<unsigned char> bytes, std::vector<LogRow> rows, const LogParseState& state);
    void Clear();
    // When past a bound, drops the oldest lines and their rows; how many rows went.
    size_t DropOldest();
    // Other bounds than kMaxKeptRows and kMaxKeptBytes (for tests of a small window).
    void SetKeptBounds(size_t rows, size_t bytes)
    {
        m_MaxRows = rows;
        m_MaxBytes = bytes;
    }
    // The bounds past which DropOldest drops.
    size_t GetMaxRows() const { return m_MaxRows; }
    size_t GetMaxBytes() const { return m_MaxBytes; }
    // Rows and server lines dropped since Clear; the server's line (from 1) that the
    // kept bytes start with.
    uint64_t GetDroppedRows() const { return m_DroppedRows; }
    uint64_t GetFirstKeptLine() const { return m_DroppedLines + 1; }
    size_t GetKeptBytes() const { return m_KeptBytes; }
    // The table id of the row at that position among those kept.
    int GetRowId(size_t index) const { return static_cast<int>((m_DroppedRows + index) % kRowIdRange); }

    size_t GetCount() const { return m_Rows.size(); }
    uint32_t GetChunkCount() const { return static_cast<uint32_t>(m_Chunks.size()); }
    // Where reading the next chunk starts: a fresh state when there are no rows.
    LogParseState GetParseState() const { return m_Rows.empty() ? LogParseState() : m_ParseState; }
    // Null when no row has the id.
    const LogRow* FindByRowId(int rowId) const;
    // The row's text in that column; false for an unknown row or column. Texts with
    // broken UTF-8 show U+FFFD where the bytes were broken.
    bool GetCellText(int rowId, int columnId, Kel::String& text) const;

    bool IsTextEmpty() const { return m_Chunks.empty(); }
    // The kept bytes in order, as one text (for tests and small logs).
    std::string GetText() const;
    // The last line downloaded, without its line feed; empty when there is none.
    std::string GetLastLine() const;
    // Writes the downloaded bytes, exactly, beside the file and then in its place, so
    // a failed save leaves an existing file as it was. The path is UTF-8. False with
    // the system's reason.
    bool SaveText(const std::string& path, std::string& reason) const;

private:
    // The chunk's bytes of the span, as text.
    Kel::String Decode(const LogRow& row, uint32_t start, uint32_t length) const;

    std::vector<std::vector<unsigned char>> m_Chunks;
    std::vector<LogRow> m_Rows;
    LogParseState m_ParseState;
    size_t m_MaxRows = kMaxKeptRows;
    size_t m_MaxBytes = kMaxKeptBytes;
    size_t m_KeptBytes = 0;
    uint64_t m_DroppedRows = 0;
    uint64_t m_DroppedLines = 0;
};
