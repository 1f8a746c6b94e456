// Reading the server's log as the log page shows it. A line reads
// "(seconds) : a.b.c.d(port) : text" for a client's message, and
// "(seconds)  : field: text" or "(seconds)  : text" for the server's own lines.
#pragma once

#include "Utils/KelString.h"
#include "Utils/TimeFormatter.h"

#include <vector>

class LogTableItemList;

// The non-empty lines of a downloaded chunk, whatever its line ends ("\r\n", "\r",
// "\n", mixed). lines is replaced.
void SplitLogChunk(const Kel::String& chunk, std::vector<Kel::String>& lines);

// The server lines a downloaded chunk holds, for the first line of the next download:
// one per line feed (the download writes each server line with one, blank lines too),
// less the empty last line the server sends for a log that ends with a line break, so
// that line is asked for again and a refresh without news gets an empty answer.
int CountLogLinesReceived(const Kel::String& chunk);

// Appends an item for each line that gives one, with row ids from nextRowId on
// (advanced past the last one used), and answers the row ids added, in order. A line's
// "(seconds)" prefix is shown as serverStart + seconds in local time; a prefix that is
// not all digits or too large for a number gives no time text. Lines without a field,
// the column header and the server's note of a log download give no item.
std::vector<int> ParseLogLines(const std::vector<Kel::String>& lines, TimeValue serverStart, LogTableItemList& items,
                               int& nextRowId);

// A client address field "a.b.c.d(port)": three dots, a closing ")" at the end and
// only digits besides the dots and parentheses.
bool IsLogAddressText(const Kel::String& field);
