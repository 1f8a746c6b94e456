#include "Projects/ControlPanel/QVLogLines.h"

#include "Protocol/QVLogLineForms.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// A separator line: a field starting with this many dashes.
constexpr size_t kMarkerDashes = 8;

// Field names of the status block the server writes for Status and Clear.
const char* const kStatusNames[] = {"Port", "Clients Allowed", "Managers Allowed", "Clients Blocked",
                                    "Managers Blocked"};
// The header line of the server's client table, as the server writes it.
const char kTimeHeader[] = "Time (s)   addr (port)";
// The server's note of a download: "Sending log file data, length: N, lines: M".
const char kSendingNote[] = "Sending log file data, length: ";
const char kSendingNoteLines[] = ", lines: ";
// What follows ")" in a line about a peer, and in a line of the server's own.
// (Lines are trimmed: a line of the server's own with an empty text ends at the colon.)
const char kPeerSeparator[] = " :";
const char kOwnSeparator[] = "  :";
// What begins the text of each line of a manager's comment.
const char* const kCommentLabel = QVLogForm::kCommentLabel;

// A piece of a line: [begin, end) in the chunk.
struct Span
{
    const char* begin;
    const char* end;

    size_t Size() const { return static_cast<size_t>(end - begin); }
    bool IsEmpty() const { return begin == end; }
    bool Equals(const char* text) const { return Size() == std::strlen(text) && std::equal(begin, end, text); }
    bool StartsWith(const char* text) const
    {
        const size_t length = std::strlen(text);
        return Size() >= length && std::equal(begin, begin + length, text);
    }
    const char* Find(char c, const char* from) const { return std::find(from, end, c); }
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

Span Trim(Span span)
{
    while (span.begin < span.end && IsBlank(*span.begin))
        ++span.begin;
    while (span.end > span.begin && IsBlank(span.end[-1]))
        --span.end;
    return span;
}

// Seconds of an all-digit text (empty: 0); false when the text holds anything else or
// a value above INT_MAX.
bool ReadSeconds(Span text, int& seconds)
{
    int64_t value = 0;
    for (const char* p = text.begin; p < text.end; ++p)
    {
        if (!IsDigit(*p))
            return false;
        value = value * 10 + (*p - '0');
        if (value > INT_MAX)
            return false;
    }
    seconds = static_cast<int>(value);
    return true;
}

// One or more digits from p on; the position after them, or null.
const char* SkipDigits(const char* p, const char* end)
{
    const char* start = p;
    while (p < end && IsDigit(*p))
        ++p;
    return p > start ? p : nullptr;
}

// The server's note of a download, exactly: nothing before it, nothing after it.
bool IsDownloadNote(Span text)
{
    if (!text.StartsWith(kSendingNote))
        return false;
    const char* p = SkipDigits(text.begin + std::strlen(kSendingNote), text.end);
    const size_t linesLength = std::strlen(kSendingNoteLines);
    if (!p || static_cast<size_t>(text.end - p) < linesLength || !std::equal(p, p + linesLength, kSendingNoteLines))
        return false;
    p = SkipDigits(p + linesLength, text.end);
    return p == text.end;
}

bool IsStatusName(Span field)
{
    for (const char* name : kStatusNames)
        if (field.Equals(name))
            return true;
    return false;
}

uint32_t Offset(const char* chunkStart, const char* at)
{
    return static_cast<uint32_t>(at - chunkStart);
}

bool IsMarkerText(Span text)
{
    return text.Size() >= kMarkerDashes &&
           std::all_of(text.begin, text.begin + kMarkerDashes, [](char c) { return c == '-'; });
}

// A row of the text alone, of that kind.
void SetText(const char* chunkStart, Span text, LogRowKind kind, LogRow& row)
{
    row.kind = kind;
    row.fieldStart = row.fieldLength = 0;
    row.textStart = Offset(chunkStart, text.begin);
    row.textLength = static_cast<uint32_t>(text.Size());
}

// A line of the server's own: its text after "(seconds)  : ".
bool ParseOwnLine(const char* chunkStart, Span text, LogParseState& state, LogRow& row)
{
    if (text.IsEmpty())
        return false;
    // The label, its blank left out: the text is trimmed, so an empty line of a
    // comment ends with the colon.
    const size_t labelLength = Trim(Span{kCommentLabel, kCommentLabel + std::strlen(kCommentLabel)}).Size();
    if (text.Size() >= labelLength && std::equal(text.begin, text.begin + labelLength, kCommentLabel) &&
        (text.Size() == labelLength || IsBlank(text.begin[labelLength])))
    {
        state.inStatusBlock = false;
        const Span comment = Trim(Span{text.begin + labelLength, text.end});
        if (comment.IsEmpty())
            return false;
        SetText(chunkStart, comment, LogRowKind::COMMENT, row);
        return true;
    }
    if (IsMarkerText(text))
    {
        if (!state.markerAllowed)
            return false;
        SetText(chunkStart, text, LogRowKind::MARKER, row);
        row.textLength = 0;
        return true;
    }
    if (text.Equals(kTimeHeader))
    {
        state.inStatusBlock = false;
        return false;
    }
    const char* colon = text.Find(':', text.begin);
    const Span field = Trim(Span{text.begin, colon});
    if (colon != text.end && (field.Equals(kStatusNames[0]) || (state.inStatusBlock && IsStatusName(field))))
    {
        state.inStatusBlock = true;
        row.kind = LogRowKind::STATUS;
        row.fieldStart = Offset(chunkStart, field.begin);
        row.fieldLength = static_cast<uint32_t>(field.Size());
        const Span value = Trim(Span{colon + 1, text.end});
        row.textStart = Offset(chunkStart, value.begin);
        row.textLength = static_cast<uint32_t>(value.Size());
        return true;
    }
    state.inStatusBlock = false;
    SetText(chunkStart, text, LogRowKind::NOTE, row);
    return true;
}

// The row a trimmed, non-empty line gives; false when it gives none.
bool ParseLine(const char* chunkStart, Span line, TimeValue serverStart, LogParseState& state, LogRow& row)
{
    row.time = LogRow::kNoTime;
    row.sinceStart = false;
    if (*line.begin == '(')
    {
        const char* close = line.Find(')', line.begin + 1);
        int seconds = 0;
        if (ReadSeconds(Span{line.begin + 1, close}, seconds))
        {
            row.sinceStart = serverStart == LogRow::kNoTime;
            row.time = row.sinceStart ? seconds : serverStart + seconds;
        }
        if (close != line.end)
        {
            const Span rest{close + 1, line.end};
            if (rest.StartsWith(kOwnSeparator))
                return ParseOwnLine(chunkStart, Trim(Span{rest.begin + std::strlen(kOwnSeparator), rest.end}), state,
                                    row);
            if (rest.StartsWith(kPeerSeparator))
            {
                // "a.b.c.d(port) : text": the address ends at the next colon.
                const Span after{rest.begin + std::strlen(kPeerSeparator), rest.end};
                const char* colon = after.Find(':', after.begin);
                const Span field = Trim(Span{after.begin, colon});
                if (colon != after.end && IsLogAddressText(field.begin, field.Size()))
                {
                    state.inStatusBlock = false;
                    const Span text = Trim(Span{colon + 1, after.end});
                    if (IsDownloadNote(text))
                        return false;
                    row.kind = LogRowKind::MESSAGE;
                    row.fieldStart = Offset(chunkStart, field.begin);
                    // The host: what precedes the port (or the closing parenthesis without one).
                    const char* open = field.Find('(', field.begin);
                    row.fieldLength = Offset(field.begin, open < field.end ? open : field.end - 1);
                    row.textStart = Offset(chunkStart, text.begin);
                    row.textLength = static_cast<uint32_t>(text.Size());
                    return true;
                }
            }
        }
    }
    // No shape the server writes: what follows the first colon, whole, as a note.
    state.inStatusBlock = false;
    const char* colon = line.Find(':', line.begin);
    if (colon == line.end)
        return false;
    const Span text = Trim(Span{colon + 1, line.end});
    if (text.IsEmpty())
        return false;
    SetText(chunkStart, text, LogRowKind::NOTE, row);
    return true;
}

} // namespace

size_t CompleteLogLinesLength(const char* bytes, size_t size)
{
    const char* end = bytes + size;
    while (end > bytes && end[-1] != '\n')
        --end;
    return static_cast<size_t>(end - bytes);
}

int CountLogLines(const char* bytes, size_t size)
{
    return static_cast<int>(std::count(bytes, bytes + size, '\n'));
}

void ParseLogChunk(const char* bytes, size_t size, uint32_t chunk, TimeValue serverStart, LogParseState& state,
                   std::vector<LogRow>& rows)
{
    const char* const end = bytes + size;
    for (const char* start = bytes; start < end;)
    {
        const char* stop = std::find_if(start, end, [](char c) { return c == '\n' || c == '\r'; });
        const Span line = Trim(Span{start, stop});
        start = stop < end ? stop + 1 : end;
        LogRow row;
        if (line.IsEmpty() || !ParseLine(bytes, line, serverStart, state, row))
            continue;
        row.chunk = chunk;
        state.markerAllowed = row.kind != LogRowKind::MARKER;
        rows.push_back(row);
    }
}

bool IsLogAddressText(const char* field, size_t size)
{
    if (size == 0 || field[size - 1] != ')')
        return false;
    size_t dots = 0;
    for (size_t i = 0; i < size; ++i)
    {
        if (field[i] == '.')
            ++dots;
        else if (field[i] != '(' && field[i] != ')' && !IsDigit(field[i]))
            return false;
    }
    return dots == 3;
}
