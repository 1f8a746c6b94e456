// The log page's reading of the server's log: splitting a chunk into lines and the
// items each line gives, rendered as text.
#include "Gui/Drawing/QtStringBridge.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVLogLines.h"
#include "Projects/ControlPanel/QVLogTableItems.h"
#include "Utils/TimeFormatter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// An arbitrary server start, so that time texts are checked against the formatter.
constexpr TimeValue kServerStart = 1700000000;

std::string Utf8(const Kel::String& text)
{
    return ToQString(text).toStdString();
}

// "line|time|address|message" per item, the time as "+seconds" from the server start
// (found by comparing with the formatter's text) or "-" when there is none.
std::string Render(const LogTableItemList& items)
{
    std::string out;
    for (size_t i = 0; i < items.GetCount(); ++i)
    {
        const LogTableItemData& item = *items.GetAt(i);
        std::string time = item.GetTimeText().IsEmpty() ? "-" : "?";
        for (int s = 0; s < 100 && time == "?"; ++s)
            if (item.GetTimeText() == TimeFormatter::Format(kServerStart + s, TimeFormatter::SHORT_DATE_TIME_SECONDS))
                time = "+" + std::to_string(s);
        out += std::to_string(item.GetLineNumber()) + "|" + time + "|" + Utf8(item.GetAddressText()) + "|" +
               Utf8(item.GetMessageText()) + "\n";
    }
    return out;
}

std::vector<Kel::String> Lines(const std::vector<const wchar_t*>& texts)
{
    return std::vector<Kel::String>(texts.begin(), texts.end());
}

class LogLines : public testing::Test
{
protected:
    void SetUp() override { InstallControlPanelModules(); }
};

const std::string kShortDashes(15, '-');
const std::string kLongDashes(52, '-');

TEST_F(LogLines, EachLineGivesItsItem)
{
    struct Case
    {
        const char* name;
        std::vector<const wchar_t*> lines;
        std::string items;
    } cases[] = {
        {"client message", {L"(35) : 10.0.1.7(7312) : Client polled"}, "1|+35|10.0.1.7|Client polled\n"},
        {"status line, blanks collapsed", {L"(40)  : Port:             7312"}, "1|+40|(Status)|Port: 7312\n"},
        {"status names",
         {L"(1)  : Clients Allowed:  *.*.*.*", L"(1)  : Managers Blocked:   "},
         "1|+1|(Status)|Clients Allowed: *.*.*.*\n2|+1|(Status)|Managers Blocked:\n"},
        {"two colons: the field is the part between", {L"(41)  : note: disk full"}, "1|+41|(Comment)|disk full\n"},
        {"one colon: field and text alike", {L"(41)  : Server started"}, "1|+41|(Comment)|Server started\n"},
        {"marker first adds nothing", {L"(42)  : ---------------------------"}, ""},
        {"two markers give one",
         {L"(1)  : hello", L"(42)  : --------------------", L"(43)  : --------------------"},
         "1|+1|(Comment)|hello\n2|+42|" + kShortDashes + "|" + kLongDashes + "\n"},
        {"column header and download note skipped",
         {L"(43)  : Time (s)   addr (port)", L"(44)  : Sending log file data from line 3"},
         ""},
        {"no colon or nothing after it", {L"(5) no colon here", L"(6)  :   ", L"   "}, ""},
        {"time prefixes",
         {L"(12a)  : a", L"()  : b", L"(7  : c", L"(99999999999)  : d", L"no time: e"},
         "1|-|(Comment)|a\n2|+0|(Comment)|b\n3|-|(Comment)|c\n4|-|(Comment)|d\n5|-|(Comment)|e\n"},
        {"address look-alikes are comments",
         {L"(1) : 10.0.1(7) : a", L"(1) : 10.0.1.7 : b", L"(1) : 1.2.3.x(5) : c"},
         "1|+1|(Comment)|a\n2|+1|(Comment)|b\n3|+1|(Comment)|c\n"},
        {"markup stays text", {L"(2) : 10.0.0.2(9) : <b>bold</b>"}, "1|+2|10.0.0.2|<b>bold</b>\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogTableItemList items;
        int nextRowId = 5;
        const std::vector<int> added = ParseLogLines(Lines(c.lines), kServerStart, items, nextRowId);
        EXPECT_EQ(c.items, Render(items));
        ASSERT_EQ(items.GetCount(), added.size());
        // Row ids are consumed only by lines that gave an item.
        EXPECT_EQ(5 + static_cast<int>(added.size()), nextRowId);
        for (size_t i = 0; i < added.size(); ++i)
        {
            EXPECT_EQ(5 + static_cast<int>(i), added[i]);
            EXPECT_EQ(items.GetAt(i), items.FindByRowId(added[i]));
        }
    }
}

TEST_F(LogLines, ParsingGoesOnAcrossChunksAndRestartsAfterClear)
{
    LogTableItemList items;
    int nextRowId = 0;
    ParseLogLines(Lines({L"(1)  : a", L"(2)  : ------------"}), kServerStart, items, nextRowId);
    // The next chunk's marker follows a marker: dropped; numbering goes on.
    ParseLogLines(Lines({L"(3)  : ------------", L"(4)  : b"}), kServerStart, items, nextRowId);
    EXPECT_EQ("1|+1|(Comment)|a\n2|+2|" + kShortDashes + "|" + kLongDashes + "\n3|+4|(Comment)|b\n", Render(items));
    EXPECT_EQ(nullptr, items.FindByRowId(3));
    items.Clear();
    nextRowId = 0;
    ParseLogLines(Lines({L"(9)  : c"}), kServerStart, items, nextRowId);
    EXPECT_EQ("1|+9|(Comment)|c\n", Render(items));
    EXPECT_EQ(items.GetAt(0), items.FindByRowId(0));
}

TEST(LogChunk, SplitsAtEveryLineEndAndDropsEmptyLines)
{
    struct Case
    {
        const wchar_t* chunk;
        std::vector<std::string> lines;
    } cases[] = {
        {L"", {}},
        {L"a", {"a"}},
        {L"a\r\nb\rc\nd\n", {"a", "b", "c", "d"}},
        {L"\n\r\n\r\ra\n\n", {"a"}},
        {L"x \r\n y", {"x ", " y"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.chunk));
        std::vector<Kel::String> lines{L"stale"};
        SplitLogChunk(c.chunk, lines);
        std::vector<std::string> got;
        for (const Kel::String& line : lines)
            got.push_back(Utf8(line));
        EXPECT_EQ(c.lines, got);
    }
}

// The next download's first line follows the server's count: blank lines count, the
// empty last line of a log ending with a line break does not (it is asked for again).
TEST(LogLineCount, CountsTheServerLinesOfADownload)
{
    const struct
    {
        const wchar_t* chunk;
        int lines;
    } cases[] = {
        {L"", 0},         {L"\n", 0},         {L"\n\n", 1},     {L"a\n", 1},     {L"a\n\n", 1},
        {L"a\nb\n\n", 2}, {L"a\n\nb\n\n", 3}, {L"a\rb\n\n", 1}, {L"a\n\n\n", 2}, {L"(1)  : x\n", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Utf8(c.chunk));
        EXPECT_EQ(c.lines, CountLogLinesReceived(c.chunk));
    }
}

} // namespace
