// The rows of the log page: one item per parsed log line (a client's message, a
// separator mark, a line of the server's status block or a plain comment), and the
// list that owns them in row order and finds one by row id in constant time.
#pragma once

#include "Utils/KelString.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

class LogTableItemData
{
public:
    LogTableItemData(int rowId, const Kel::String& timeText, int lineNumber);
    virtual ~LogTableItemData();

    // Texts of the "Client Address" and "Message" columns.
    virtual Kel::String GetAddressText() const = 0;
    virtual Kel::String GetMessageText() const = 0;
    virtual bool IsMarker() const = 0;
    int GetRowId() const { return m_RowId; }
    // The local time of the line, or empty when the line carried none.
    const Kel::String& GetTimeText() const { return m_TimeText; }
    // 1 for the first item of the list, counting since it was last cleared.
    int GetLineNumber() const { return m_LineNumber; }

private:
    int m_RowId;
    Kel::String m_TimeText;
    int m_LineNumber;
};

// The columns of the log table, by column id.
enum LogTableColumn : int
{
    LOG_COLUMN_LINE = 0,
    LOG_COLUMN_TIME = 1,
    LOG_COLUMN_ADDRESS = 2,
    LOG_COLUMN_MESSAGE = 3,
};

// The item's text in that column; false for an unknown column, and for the line
// column when the item has no line number (-1).
bool GetLogCellText(const LogTableItemData& item, int columnId, Kel::String& text);

class LogTableItemList
{
public:
    LogTableItemList();
    ~LogTableItemList();
    LogTableItemList(const LogTableItemList&) = delete;
    LogTableItemList& operator=(const LogTableItemList&) = delete;

    // Adds nothing and answers false when the list is empty or ends with a marker, so
    // a log never starts with a marker nor shows two in a row.
    bool AddMarker(const Kel::String& timeText, int rowId);
    // host: the client's address without its port; the message is trimmed.
    void AddMessage(const Kel::String& timeText, const Kel::String& host, const Kel::String& message, int rowId);
    // The text trimmed, each run of blanks shortened to one blank.
    void AddStatusMessage(const Kel::String& timeText, const Kel::String& text, int rowId);
    // The text trimmed.
    void AddComment(const Kel::String& timeText, const Kel::String& text, int rowId);

    // The item with that row id, or null. The list keeps ownership.
    const LogTableItemData* FindByRowId(int rowId) const;
    size_t GetCount() const { return m_Items.size(); }
    const LogTableItemData* GetAt(size_t index) const { return m_Items[index].get(); }
    void Clear();

private:
    void Append(std::unique_ptr<LogTableItemData> item);
    int NextLineNumber() const { return static_cast<int>(m_Items.size()) + 1; }

    std::vector<std::unique_ptr<LogTableItemData>> m_Items;
    std::unordered_map<int, size_t> m_IndexByRowId; // row id -> index into m_Items
};
