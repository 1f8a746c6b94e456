#include "Projects/ControlPanel/QVLogTableItems.h"

#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Utils/ResId.h"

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

class LogTableItemMessage : public LogTableItemData
{
public:
    LogTableItemMessage(int rowId, const Kel::String& timeText, int lineNumber, const Kel::String& address,
                        const Kel::String& message) :
        LogTableItemData(rowId, timeText, lineNumber),
        m_Address(address),
        m_Message(message)
    {
    }
    Kel::String GetAddressText() const override { return m_Address; }
    Kel::String GetMessageText() const override { return m_Message; }
    bool IsMarker() const override { return false; }

private:
    Kel::String m_Address;
    Kel::String m_Message;
};

class LogTableItemMarker : public LogTableItemData
{
public:
    using LogTableItemData::LogTableItemData;
    Kel::String GetAddressText() const override { return MakeDashes(kAddressColumnWidth); }
    Kel::String GetMessageText() const override { return MakeDashes(kMessageColumnWidth); }
    bool IsMarker() const override { return true; }
};

// A text under a label from the string table, looked up when drawn so that a
// language change shows at once.
class LogTableItemLabelled : public LogTableItemData
{
public:
    LogTableItemLabelled(int rowId, const Kel::String& timeText, int lineNumber, int labelId, const Kel::String& text) :
        LogTableItemData(rowId, timeText, lineNumber),
        m_LabelId(labelId),
        m_Text(text)
    {
    }
    Kel::String GetAddressText() const override { return LoadResIdString(ResId(m_LabelId)); }
    Kel::String GetMessageText() const override { return m_Text; }
    bool IsMarker() const override { return false; }

private:
    int m_LabelId;
    Kel::String m_Text;
};

class LogTableItemStatusMessage : public LogTableItemLabelled
{
public:
    LogTableItemStatusMessage(int rowId, const Kel::String& timeText, int lineNumber, const Kel::String& text) :
        LogTableItemLabelled(rowId, timeText, lineNumber, ControlPanelString::IDS_STATUS, text)
    {
    }
};

class LogTableItemComment : public LogTableItemLabelled
{
public:
    LogTableItemComment(int rowId, const Kel::String& timeText, int lineNumber, const Kel::String& text) :
        LogTableItemLabelled(rowId, timeText, lineNumber, ControlPanelString::IDS_COMMENT, text)
    {
    }
};

Kel::String CollapseBlanks(const Kel::String& text)
{
    Kel::String collapsed;
    for (size_t i = 0; i < text.GetLength(); ++i)
        if (text[i] != L' ' || collapsed.IsEmpty() || collapsed[collapsed.GetLength() - 1] != L' ')
            collapsed += text[i];
    return collapsed;
}

} // namespace

LogTableItemData::LogTableItemData(int rowId, const Kel::String& timeText, int lineNumber) :
    m_RowId(rowId),
    m_TimeText(timeText),
    m_LineNumber(lineNumber)
{
}

LogTableItemData::~LogTableItemData() = default;

bool GetLogCellText(const LogTableItemData& item, int columnId, Kel::String& text)
{
    switch (columnId)
    {
        case LOG_COLUMN_LINE:
            if (item.GetLineNumber() == -1)
                return false;
            text = Kel::String::FromInt(item.GetLineNumber());
            return true;
        case LOG_COLUMN_TIME: text = item.GetTimeText(); return true;
        case LOG_COLUMN_ADDRESS: text = item.GetAddressText(); return true;
        case LOG_COLUMN_MESSAGE: text = item.GetMessageText(); return true;
        default: return false;
    }
}

LogTableItemList::LogTableItemList() = default;
LogTableItemList::~LogTableItemList() = default;

bool LogTableItemList::AddMarker(const Kel::String& timeText, int rowId)
{
    if (m_Items.empty() || m_Items.back()->IsMarker())
        return false;
    Append(std::make_unique<LogTableItemMarker>(rowId, timeText, NextLineNumber()));
    return true;
}

void LogTableItemList::AddMessage(const Kel::String& timeText, const Kel::String& host, const Kel::String& message,
                                  int rowId)
{
    Append(std::make_unique<LogTableItemMessage>(rowId, timeText, NextLineNumber(), host, message.Trim()));
}

void LogTableItemList::AddStatusMessage(const Kel::String& timeText, const Kel::String& text, int rowId)
{
    Append(std::make_unique<LogTableItemStatusMessage>(rowId, timeText, NextLineNumber(), CollapseBlanks(text.Trim())));
}

void LogTableItemList::AddComment(const Kel::String& timeText, const Kel::String& text, int rowId)
{
    Append(std::make_unique<LogTableItemComment>(rowId, timeText, NextLineNumber(), text.Trim()));
}

const LogTableItemData* LogTableItemList::FindByRowId(int rowId) const
{
    const auto found = m_IndexByRowId.find(rowId);
    return found == m_IndexByRowId.end() ? nullptr : m_Items[found->second].get();
}

void LogTableItemList::Clear()
{
    m_Items.clear();
    m_IndexByRowId.clear();
}

void LogTableItemList::Append(std::unique_ptr<LogTableItemData> item)
{
    // The first item with a row id wins, as a search from the front would find it.
    m_IndexByRowId.emplace(item->GetRowId(), m_Items.size());
    m_Items.push_back(std::move(item));
}
