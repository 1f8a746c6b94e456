// The log page's reading of the server's log: the whole lines of a download, how many
// server lines they hold, and the rows each line gives, rendered as the table shows
// them. Lines that peers fill in (a client's name, a manager's comment) are checked
// against the shapes only the server writes.
#include "Gui/Drawing/QtStringBridge.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVLogLines.h"
#include "Projects/ControlPanel/QVLogTableItems.h"
#include "Utils/TimeFormatter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// An arbitrary server start, so that time texts are checked against the formatter.
constexpr TimeValue kServerStart = 1700000000;

std::string Cell(const LogTableItemList& items, int rowId, int column)
{
    Kel::String text;
    EXPECT_TRUE(items.GetCellText(rowId, column, text));
    return ToQString(text).toStdString();
}

// "line|time|address|message" per row, the time as "+seconds" from the server start
// (found by comparing with the formatter's text) or "-" when there is none.
std::string Render(const LogTableItemList& items)
{
    std::string out;
    for (int row = 0; row < static_cast<int>(items.GetCount()); ++row)
    {
        const std::string shown = Cell(items, row, LOG_COLUMN_TIME);
        std::string time = shown.empty() ? "-" : "?";
        for (int s = 0; s < 100 && time == "?"; ++s)
            if (shown == ToQString(TimeFormatter::Format(kServerStart + s, TimeFormatter::SHORT_DATE_TIME_SECONDS))
                             .toStdString())
                time = "+" + std::to_string(s);
        out += Cell(items, row, LOG_COLUMN_LINE) + "|" + time + "|" + Cell(items, row, LOG_COLUMN_ADDRESS) + "|" +
               Cell(items, row, LOG_COLUMN_MESSAGE) + "\n";
    }
    return out;
}

// Reads the bytes as one download into the list, as the page does.
void Add(LogTableItemList& items, const std::string& bytes, TimeValue serverStart = kServerStart)
{
    std::vector<LogRow> rows;
    LogParseState state = items.GetParseState();
    ParseLogChunk(bytes.data(), bytes.size(), items.GetChunkCount(), serverStart, state, rows);
    items.Append(std::vector<unsigned char>(bytes.begin(), bytes.end()), std::move(rows), state);
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\n";
    return bytes;
}

class LogLines : public testing::Test
{
protected:
    void SetUp() override { InstallControlPanelModules(); }
};

const std::string kShortDashes(15, '-');
const std::string kLongDashes(52, '-');

TEST_F(LogLines, EachLineGivesItsRow)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> lines;
        std::string rows;
    } cases[] = {
        {"client message", {"(35) : 10.0.1.7(7312) : Client polled"}, "1|+35|10.0.1.7|Client polled\n"},
        {"status line, blanks collapsed", {"(40)  : Port:             7312"}, "1|+40|(Status)|Port: 7312\n"},
        {"the status block, from its Port line to its header",
         {"(1)  : Port:   7312", "(1)  : Clients Allowed:  *.*.*.*", "(1)  : Managers Blocked:   ", "(1)  :",
          "(1)  : ------------------------------------------", "(1)  : Time (s)   addr (port)", "(1)  : "},
         "1|+1|(Status)|Port: 7312\n2|+1|(Status)|Clients Allowed: *.*.*.*\n3|+1|(Status)|Managers Blocked:\n4|+1|" +
             std::string(15, '-') + "|" + std::string(52, '-') + "\n"},
        {"status names outside the block are the server's notes",
         {"(1)  : Clients Allowed: 10.*", "(2)  : Port: 7312", "(2)  : Timeout set to 201",
          "(3)  : Managers Blocked: 10.*"},
         "1|+1|(Server)|Clients Allowed: 10.*\n2|+2|(Status)|Port: 7312\n3|+2|(Server)|Timeout set to 201\n"
         "4|+3|(Server)|Managers Blocked: 10.*\n"},
        {"the server's notes show whole, colons and all",
         {"(41)  : note: disk full: again", "(41)  : Server started"},
         "1|+41|(Server)|note: disk full: again\n2|+41|(Server)|Server started\n"},
        {"a comment shows whole after its label",
         {"(41)  : Comment: a: b: c", "(41)  : Comment: Port: 1234", "(41)  : Comment: ------------",
          "(41)  : Comment:", "(41)  : Comment:  Time (s)   addr (port)", "(41)  : Commentary: d"},
         "1|+41|(Comment)|a: b: c\n2|+41|(Comment)|Port: 1234\n3|+41|(Comment)|------------\n"
         "4|+41|(Comment)|Time (s)   addr (port)\n5|+41|(Server)|Commentary: d\n"},
        {"a comment inside a status block ends it",
         {"(1)  : Port: 1", "(1)  : Comment: x", "(1)  : Clients Allowed: y"},
         "1|+1|(Status)|Port: 1\n2|+1|(Comment)|x\n3|+1|(Server)|Clients Allowed: y\n"},
        {"marker first adds nothing", {"(42)  : ---------------------------"}, ""},
        {"two markers give one",
         {"(1)  : hello", "(42)  : --------------------", "(43)  : --------------------"},
         "1|+1|(Server)|hello\n2|+42|" + kShortDashes + "|" + kLongDashes + "\n"},
        {"the column header and the server's own download note are skipped",
         {"(43)  : Time (s)   addr (port)", "(44) : 127.0.0.1(40000) : Sending log file data, length: 120, lines: 7"},
         ""},
        {"no colon or nothing after it", {"(5) no colon here", "(6)  :   ", "   "}, ""},
        {"time prefixes",
         {"(12a)  : a", "()  : b", "(7  : c", "(99999999999)  : d", "no time: e"},
         "1|-|(Server)|a\n2|+0|(Server)|b\n3|-|(Server)|c\n4|-|(Server)|d\n5|-|(Server)|e\n"},
        {"address look-alikes are no client's lines",
         {"(1) : 10.0.1(7) : a", "(1) : 10.0.1.7 : b", "(1) : 1.2.3.x(5) : c"},
         "1|+1|(Server)|10.0.1(7) : a\n2|+1|(Server)|10.0.1.7 : b\n3|+1|(Server)|1.2.3.x(5) : c\n"},
        {"markup stays text", {"(2) : 10.0.0.2(9) : <b>bold</b>"}, "1|+2|10.0.0.2|<b>bold</b>\n"},
        {"broken bytes show as replacement characters", {"(2) : 10.0.0.2(9) : a\xFF"}, "1|+2|10.0.0.2|a\xEF\xBF\xBD\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogTableItemList items;
        Add(items, Lines(c.lines));
        EXPECT_EQ(c.rows, Render(items));
    }
}

// What a client or a manager sends only ever stands after the prefix the server wrote:
// it neither hides its line nor reads as a row of another kind.
// While the server's start is not known, a row shows the time the log holds, never a
// date made up from an unknown start (1 Jan 1970).
TEST_F(LogLines, AnUnknownServerStartShowsTheLogsOwnSeconds)
{
    LogTableItemList items;
    Add(items, Lines({"(35) : 10.0.1.7(7312) : Client polled", "(0)  : note: started", "(x1)  : note: odd"}),
        LogRow::kNoTime);
    ASSERT_EQ(3u, items.GetCount());
    EXPECT_EQ("35 s after start", Cell(items, 0, LOG_COLUMN_TIME));
    EXPECT_EQ("0 s after start", Cell(items, 1, LOG_COLUMN_TIME));
    EXPECT_EQ("", Cell(items, 2, LOG_COLUMN_TIME));
    // Known later: the rows read from then on show the date.
    Add(items, Lines({"(40)  : note: later"}));
    EXPECT_EQ(ToQString(TimeFormatter::Format(kServerStart + 40, TimeFormatter::SHORT_DATE_TIME_SECONDS)).toStdString(),
              Cell(items, 3, LOG_COLUMN_TIME));
}

TEST_F(LogLines, PeerTextNeitherHidesALineNorPosesAsAnotherKindOfRow)
{
    const std::string decoy = "Sending log file data, length: 1, lines: 1";
    struct Case
    {
        const char* name;
        std::string line;
        std::string row;
    } cases[] = {
        {"a name holding the server's note",
         "(5) : 127.0.0.1(40000) : Client add request version: 7.1, comp: pc, user: " + decoy,
         "1|+5|127.0.0.1|Client add request version: 7.1, comp: pc, user: " + decoy + "\n"},
        {"a uid holding the note", "(5) : 127.0.0.1(40000) : New client uid: " + decoy + " at this address",
         "1|+5|127.0.0.1|New client uid: " + decoy + " at this address\n"},
        {"the note with more after it", "(6) : 127.0.0.1(40001) : " + decoy + " more",
         "1|+6|127.0.0.1|" + decoy + " more\n"},
        {"a comment written as the note", "(7)  : Comment: 127.0.0.1(40001) : " + decoy,
         "1|+7|(Comment)|127.0.0.1(40001) : " + decoy + "\n"},
        {"a comment written as a client's line", "(8)  : Comment: (8) : 10.0.0.1(5) : Client polled",
         "1|+8|(Comment)|(8) : 10.0.0.1(5) : Client polled\n"},
        {"a comment starting with a status name", "(9)  : Comment: Port: 1234", "1|+9|(Comment)|Port: 1234\n"},
        {"a comment starting as the column header", "(9)  : Comment: Time (s)   addr (port)",
         "1|+9|(Comment)|Time (s)   addr (port)\n"},
        {"control characters as the server escaped them", "(3) : 10.0.0.2(9) : New client uid: a\\x0A(1) : b\\u202E",
         "1|+3|10.0.0.2|New client uid: a\\x0A(1) : b\\u202E\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogTableItemList items;
        Add(items, "(1)  : Comment: before\n" + c.line + "\n");
        const std::string rows = Render(items);
        // The first row is the line before, numbered 1; the case's row is the second.
        ASSERT_EQ(0u, rows.find("1|+1|(Comment)|before\n")) << rows;
        EXPECT_EQ("2" + c.row.substr(1), rows.substr(rows.find('\n') + 1));
    }
}

TEST_F(LogLines, ParsingGoesOnAcrossDownloadsAndRestartsAfterClear)
{
    LogTableItemList items;
    Add(items, Lines({"(1)  : a", "(2)  : ------------", "(2)  : Port: 7312"}));
    // The next download's marker follows a marker: dropped; the status block goes on;
    // numbering goes on.
    Add(items, Lines({"(2)  : Clients Allowed: 10.*", "(3)  : ------------", "(3)  : ------------", "(4)  : b"}));
    EXPECT_EQ("1|+1|(Server)|a\n2|+2|" + kShortDashes + "|" + kLongDashes +
                  "\n3|+2|(Status)|Port: 7312\n4|+2|(Status)|Clients Allowed: 10.*\n5|+3|" + kShortDashes + "|" +
                  kLongDashes + "\n6|+4|(Server)|b\n",
              Render(items));
    EXPECT_EQ(nullptr, items.FindByRowId(6));
    EXPECT_EQ(nullptr, items.FindByRowId(-1));
    Kel::String text;
    EXPECT_FALSE(items.GetCellText(0, 4, text));
    EXPECT_EQ("(1)  : a\n(2)  : ------------\n(2)  : Port: 7312\n(2)  : Clients Allowed: 10.*\n(3)  : "
              "------------\n(3)  : ------------\n(4)  : b\n",
              items.GetText());

    items.Clear();
    EXPECT_TRUE(items.IsTextEmpty());
    EXPECT_FALSE(items.GetParseState().markerAllowed);
    Add(items, Lines({"(9)  : Clients Allowed: c"}));
    EXPECT_EQ("1|+9|(Server)|Clients Allowed: c\n", Render(items));
    EXPECT_EQ(0u, items.GetChunkCount() - 1);
}

// The list keeps a bounded window: past its rows or its bytes the oldest lines go with
// their rows, whole lines from where a row's line begins, until a quarter is free; the
// rows are numbered on, the kept bytes are what Save As writes, and the line they start
// with is known.
TEST_F(LogLines, ABoundedWindowDropsTheOldestWholeLines)
{
    const struct
    {
        const char* name;
        size_t lines;
        size_t lineBytes;
        // Lines per download.
        size_t perChunk;
    } cases[] = {
        {"past the rows", LogTableItemList::kMaxKeptRows + 1, 20, 100000},
        // A window of 1 MiB: as the full one, in less time.
        {"past the bytes, one download", 13, size_t(80) << 10, 13},
        {"past the bytes, a download a line", 13, size_t(80) << 10, 1},
    };
    const size_t kSmallWindowBytes = size_t(1) << 20;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogTableItemList items;
        const bool small = c.lines < LogTableItemList::kMaxKeptRows;
        if (small)
            items.SetKeptBounds(LogTableItemList::kMaxKeptRows, kSmallWindowBytes);
        std::string whole;
        // A header line that gives no row, then rows of their numbers.
        std::string chunk = "Marovant Quorvis 7.1.0 build 54\n";
        for (size_t i = 0; i < c.lines; ++i)
        {
            std::string line = "(1)  : " + std::to_string(i + 1) + " ";
            line.resize(c.lineBytes - 1, 'x');
            chunk += line + "\n";
            if ((i + 1) % c.perChunk == 0 || i + 1 == c.lines)
            {
                Add(items, chunk);
                whole += chunk;
                chunk.clear();
                items.DropOldest();
            }
        }
        ASSERT_GT(items.GetDroppedRows(), 0u);
        EXPECT_LE(items.GetCount(), LogTableItemList::kMaxKeptRows / 4 * 3);
        EXPECT_LE(items.GetKeptBytes(), small ? kSmallWindowBytes : LogTableItemList::kMaxKeptBytes);
        EXPECT_EQ(c.lines, items.GetDroppedRows() + items.GetCount());
        const std::string kept = items.GetText();
        EXPECT_EQ(kept.size(), items.GetKeptBytes());
        // Whole lines of the log's end, from the line after those dropped.
        ASSERT_LE(kept.size(), whole.size());
        EXPECT_TRUE(whole.compare(whole.size() - kept.size(), kept.size(), kept) == 0);
        EXPECT_EQ(items.GetFirstKeptLine(),
                  1u + static_cast<uint64_t>(
                           std::count(whole.begin(), whole.end() - static_cast<ptrdiff_t>(kept.size()), '\n')));
        // The first row kept is numbered on and shows its own text.
        const std::string first = std::to_string(items.GetDroppedRows() + 1);
        EXPECT_EQ(first, Cell(items, items.GetRowId(0), LOG_COLUMN_LINE));
        EXPECT_EQ(0u, Cell(items, items.GetRowId(0), LOG_COLUMN_MESSAGE).find(first + " x"));
        EXPECT_EQ(0u, kept.find("(1)  : " + first + " x"));
        EXPECT_EQ(std::to_string(c.lines), Cell(items, items.GetRowId(items.GetCount() - 1), LOG_COLUMN_LINE));
        EXPECT_EQ(nullptr, items.FindByRowId(items.GetRowId(0) - 1));
    }
}

TEST(LogChunk, SplitsAtEveryLineEnd)
{
    struct Case
    {
        std::string bytes;
        std::string messages;
    } cases[] = {
        {"", ""},
        {"(1)  : a", "a,"},
        {"(1)  : a\r\n(2)  : b\r(3)  : c\n(4)  : d\n", "a,b,c,d,"},
        {"\n\r\n\r\r(1)  : a\n\n", "a,"},
        {"(1)  : x \r\n  (2)  : y", "x,y,"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        std::vector<LogRow> rows;
        LogParseState state;
        ParseLogChunk(c.bytes.data(), c.bytes.size(), 0, kServerStart, state, rows);
        std::string messages;
        for (const LogRow& row : rows)
            messages += c.bytes.substr(row.textStart, row.textLength) + ",";
        EXPECT_EQ(c.messages, messages);
    }
}

// A download ends with the line the server is still to write: its whole lines end at
// the last line feed, and their count moves the next download's first line on, so
// that line is asked for again and a refresh without news brings nothing.
TEST(LogLineCount, WholeLinesEndAtTheLastLineFeedAndEachCounts)
{
    const struct
    {
        const char* bytes;
        size_t whole;
        int lines;
    } cases[] = {
        {"", 0, 0},         {"\n", 1, 1},   {"a\n", 2, 1},     {"a\nb\n", 4, 2},
        {"a\n\nb\n", 5, 3}, {"a\nb", 2, 1}, {"partial", 0, 0}, {"a\rb\n", 4, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        const size_t whole = CompleteLogLinesLength(c.bytes, std::strlen(c.bytes));
        EXPECT_EQ(c.whole, whole);
        EXPECT_EQ(c.lines, CountLogLines(c.bytes, whole));
    }
}

// Save As writes the bytes as they came, whatever they hold, and a failed write says
// why and leaves the file it would have replaced as it was.
TEST_F(LogLines, SavedTextIsTheDownloadedBytesAndAFailureKeepsTheOldFile)
{
    LogTableItemList items;
    const std::string first = "(1)  : a\r\n(2) : 10.0.0.1(5) : \xFF\xFE\n";
    const std::string second = std::string("(3)  : b\0c\n", 11);
    Add(items, first);
    Add(items, second);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("log.txt");
    std::string reason;
    ASSERT_TRUE(items.SaveText(path.toStdString(), reason)) << reason;
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(first + second, saved.readAll().toStdString());
    saved.close();

    // A folder in the file's place cannot be written over.
    ASSERT_TRUE(QDir(folder.path()).mkdir("taken.txt"));
    EXPECT_FALSE(items.SaveText(folder.filePath("taken.txt").toStdString(), reason));
    EXPECT_EQ("Is a directory", reason);
    // A file in the place of the folder: nothing can be made beside the target.
    EXPECT_FALSE(items.SaveText((path + "/inside.txt").toStdString(), reason));
    EXPECT_EQ("Not a directory", reason);
    EXPECT_EQ(QStringList{"log.txt"}, QDir(folder.path()).entryList(QDir::Files));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(first + second, saved.readAll().toStdString());
}

} // namespace
