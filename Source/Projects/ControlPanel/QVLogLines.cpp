#include "Projects/ControlPanel/QVLogLines.h"

#include "Projects/ControlPanel/QVLogTableItems.h"

#include <climits>
#include <cstdint>

namespace {

// A separator line written by Mark: a field starting with this many dashes.
constexpr size_t kMarkerDashes = 8;

// Field names of the status block the server writes for Status and Clear.
const wchar_t* const kStatusNames[] = {L"Port", L"Clients Allowed", L"Managers Allowed", L"Clients Blocked",
                                       L"Managers Blocked"};
// The header line of the server's client table.
const wchar_t kTimeHeader[] = L"Time (s)";
// The server's note of this very download: not worth a row each refresh.
const wchar_t kSendingNote[] = L"Sending log file data";

bool StartsWith(const Kel::String& text, const Kel::String& prefix)
{
    return text.GetLength() >= prefix.GetLength() && text.SubString(0, prefix.GetLength()) == prefix;
}

bool IsMarkerText(const Kel::String& field)
{
    return StartsWith(field, Kel::String(L'-', kMarkerDashes));
}

bool IsStatusLine(const Kel::String& field)
{
    for (const wchar_t* name : kStatusNames)
        if (StartsWith(field, name))
            return true;
    return false;
}

// Seconds of an all-digit text (empty: 0); false when the text holds anything else or
// a value above INT_MAX.
bool ReadSeconds(const Kel::String& text, int& seconds)
{
    int64_t value = 0;
    for (size_t i = 0; i < text.GetLength(); ++i)
    {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        value = value * 10 + (text[i] - L'0');
        if (value > INT_MAX)
            return false;
    }
    seconds = static_cast<int>(value);
    return true;
}

Kel::String TimeTextOf(const Kel::String& line, TimeValue serverStart)
{
    if (line.IsEmpty() || line[0] != L'(')
        return Kel::String();
    const int close = line.Find(L')');
    const Kel::String inner = close < 0 ? line.SubString(1) : line.SubString(1, static_cast<size_t>(close - 1));
    int seconds = 0;
    if (!ReadSeconds(inner, seconds))
        return Kel::String();
    return TimeFormatter::Format(serverStart + seconds, TimeFormatter::SHORT_DATE_TIME_SECONDS);
}

// The field between the first two colons and the text after the second; with one
// colon both are what follows it.
void SplitFields(const Kel::String& line, Kel::String& field, Kel::String& text)
{
    const int c1 = line.Find(L':');
    if (c1 < 0)
        return;
    const int c2 = line.Find(L':', static_cast<size_t>(c1) + 1);
    if (c2 < 0)
    {
        field = text = line.SubString(static_cast<size_t>(c1) + 1).Trim();
        return;
    }
    field = line.SubString(static_cast<size_t>(c1) + 1, static_cast<size_t>(c2 - c1 - 1)).Trim();
    text = line.SubString(static_cast<size_t>(c2) + 1).Trim();
}

// The host of a field IsLogAddressText accepted: what precedes the port.
Kel::String HostOfAddressField(const Kel::String& field)
{
    const int open = field.Find(L'(');
    return field.SubString(0, open >= 0 ? static_cast<size_t>(open) : field.GetLength() - 1);
}

} // namespace

void SplitLogChunk(const Kel::String& chunk, std::vector<Kel::String>& lines)
{
    lines.clear();
    size_t start = 0;
    for (size_t i = 0; i <= chunk.GetLength(); ++i)
    {
        if (i < chunk.GetLength() && chunk[i] != L'\r' && chunk[i] != L'\n')
            continue;
        if (i > start)
            lines.push_back(chunk.SubString(start, i - start));
        start = i + 1;
    }
}

int CountLogLinesReceived(const Kel::String& chunk)
{
    int count = 0;
    for (size_t i = 0; i < chunk.GetLength(); ++i)
        if (chunk[i] == L'\n')
            ++count;
    const size_t length = chunk.GetLength();
    const bool lastLineEmpty =
        length == 1 ? chunk[0] == L'\n' : length >= 2 && chunk[length - 1] == L'\n' && chunk[length - 2] == L'\n';
    return lastLineEmpty ? count - 1 : count;
}

bool IsLogAddressText(const Kel::String& field)
{
    if (field.IsEmpty() || field[field.GetLength() - 1] != L')')
        return false;
    size_t dots = 0;
    Kel::String rest;
    for (size_t i = 0; i < field.GetLength(); ++i)
    {
        if (field[i] == L'.')
            ++dots;
        else if (field[i] != L'(' && field[i] != L')')
            rest += field[i];
    }
    return dots == 3 && rest.IsAllDigits();
}

std::vector<int> ParseLogLines(const std::vector<Kel::String>& lines, TimeValue serverStart, LogTableItemList& items,
                               int& nextRowId)
{
    std::vector<int> added;
    for (const Kel::String& raw : lines)
    {
        const Kel::String line = raw.Trim();
        if (line.IsEmpty())
            continue;
        const Kel::String timeText = TimeTextOf(line, serverStart);
        Kel::String field, text;
        SplitFields(line, field, text);
        if (field.IsEmpty())
            continue;
        if (IsMarkerText(field))
        {
            if (!items.AddMarker(timeText, nextRowId))
                continue;
        }
        else if (IsStatusLine(field))
            items.AddStatusMessage(timeText, field + L": " + text, nextRowId);
        else if (StartsWith(field, kTimeHeader) || text.Find(Kel::String(kSendingNote)) >= 0)
            continue;
        else if (IsLogAddressText(field))
            items.AddMessage(timeText, HostOfAddressField(field), text, nextRowId);
        else
            items.AddComment(timeText, text, nextRowId);
        added.push_back(nextRowId++);
    }
    return added;
}
