// The log page's content: the bytes downloaded since the last Clear, kept once, as
// received and in order (Save As writes them as they are), and one compact row per
// line that says something (a client's message, a separator mark, a line of the
// server's status block or a plain comment), whose cell texts are read from those
// bytes only when the table asks for them. A million rows cost their bytes and about
// 40 bytes each. Row ids are positions: the first row since Clear has id 0 and line
// number 1. GUI thread only.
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

    LogTableItemList();
    ~LogTableItemList();
    LogTableItemList(const LogTableItemList&) = delete;
    LogTableItemList& operator=(const LogTableItemList&) = delete;

    // Takes a downloaded chunk of whole lines, the rows ParseLogChunk read from it
    // with the chunk index GetChunkCount() and the state GetParseState() answered
    // before, and the state it left. An empty chunk adds nothing.
    void Append(std::vector<unsigned char> bytes, std::vector<LogRow> rows, const LogParseState& state);
    void Clear();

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
    // The downloaded bytes in order, as one text (for tests and small logs).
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
};
