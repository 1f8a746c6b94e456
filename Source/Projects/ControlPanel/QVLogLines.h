// Reading the server's log as the log page shows it. The server writes two shapes of
// line, and only it writes their beginnings:
//   "(seconds) : a.b.c.d(port) : text"   a line about a peer (one blank before the colon)
//   "(seconds)  : text"                  a line of the server's own (two blanks)
// A client's name or a manager's comment only ever stands in the text, so the kind
// of a row is read from the shape first: text in a line of the server's own never
// becomes a client's message, and only the server's note of a download, in a line
// about the manager that asked and exactly as the server writes it, is left out.
// Among the server's own lines, a comment's begin with the comment label (QVLogForm)
// and show whole after it; the status block runs from its "Port:" line to the column
// header; a separator is a marker; every other line is a note of the server's, shown
// whole, colons and all.
//
// Parsing works on the downloaded bytes and keeps no text of its own: each row says
// where its texts lie in its chunk. Pure functions, safe on any thread.
#pragma once

#include "Utils/TimeFormatter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum class LogRowKind : uint8_t
{
    MESSAGE, // a line about a client: its host and the text
    MARKER,  // a separator written by Mark, Comment or Status
    STATUS,  // a line of the server's status block: the field, ": " and the text
    COMMENT, // a manager's comment: the text after the label
    NOTE,    // any other line of the server's own (or of no known shape): the text
};

// Where reading stands between two lines, carried from one download to the next.
struct LogParseState
{
    // A marker may come next: false for an empty table and after a marker, so the
    // table never starts with one nor shows two in a row.
    bool markerAllowed = false;
    // Inside the server's status block: after its "Port:" line, before its header.
    bool inStatusBlock = false;
};

// One row of the log table. Offsets are bytes from the start of the row's chunk; a
// chunk is one downloaded frame (at most 256 MiB), so 32 bits hold them.
struct LogRow
{
    // The line's local time in seconds since 1970, or kNoTime; with sinceStart, the
    // seconds since the server started as the line gives them (its start not known).
    static constexpr TimeValue kNoTime = INT64_MIN;

    TimeValue time = kNoTime;
    // Which downloaded chunk holds the texts.
    uint32_t chunk = 0;
    // MESSAGE: the client's host (without its port); STATUS: the field's name.
    uint32_t fieldStart = 0;
    uint32_t fieldLength = 0;
    // The text, trimmed; blanks in a STATUS text are shortened when shown.
    uint32_t textStart = 0;
    uint32_t textLength = 0;
    LogRowKind kind = LogRowKind::COMMENT;
    bool sinceStart = false;
};

// How much of a downloaded chunk holds whole lines: up to and including its last line
// feed. A line the server was still writing stays out; the next download asks for it.
size_t CompleteLogLinesLength(const char* bytes, size_t size);

// The server lines a chunk of whole lines holds (one per line feed), which moves the
// first line of the next download on.
int CountLogLines(const char* bytes, size_t size);

// Appends a row for each line of the chunk that gives one, in order, with the chunk
// index given. A line's "(seconds)" prefix is shown as serverStart + seconds; with
// serverStart kNoTime (the server's start is not known) as the seconds themselves,
// never as a date made up; a prefix that is not all digits or too large for a number
// gives no time. The state is where
// the lines before stopped; it is updated as lines are read.
void ParseLogChunk(const char* bytes, size_t size, uint32_t chunk, TimeValue serverStart, LogParseState& state,
                   std::vector<LogRow>& rows);

// A client address field "a.b.c.d(port)": three dots, a closing ")" at the end and
// only digits besides the dots and parentheses.
bool IsLogAddressText(const char* field, size_t size);
