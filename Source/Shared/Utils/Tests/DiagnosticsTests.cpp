/*
 * Checks how errors, assertions and exceptions travel to their outputs, and the text and system
 * helpers around them. Messages are caught at three exits: a RecordingLogger in a logger slot, an
 * AlertResponder in place of the message boxes, and a capture of standard error. What gets through
 * depends on process-wide state, namely the slots, the error handling flags, the category
 * switches, the assertion counts and the log folder. The tests of default values therefore need a
 * process in which nothing has been set yet. Recorded log lines read category|file|line|text.
 */
#include "Utils/AlertDialogs.h"
#include "Utils/AssertionFailure.h"
#include "Utils/ContractAssertions.h"
#include "Utils/DiagnosticOutput.h"
#include "Utils/DiagnosticSwitches.h"
#include "Utils/ErrorReporting.h"
#include "Utils/Exception.h"
#include "Utils/MarovantDbcTest.h"
#include "Utils/SystemInfo.h"

#include "Platform/PlatformAlert.h"
#include "RecordingLogger.h"
#include "TestSupport/StandardErrorCapture.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Stands in for the alert boxes: it keeps each one as "title|text" and gives the same answer to
// each question. It is registered for as long as it lives.
class AlertResponder : public Platform::AlertPresenter
{
public:
    explicit AlertResponder(Platform::AssertionAnswer answer = Platform::AssertionAnswer::CONTINUE) : m_Answer(answer)
    {
        Platform::SetAlertPresenter(this);
    }
    // Clears the presenter and does not restore an earlier one, so two responders must not
    // overlap.
    ~AlertResponder() override { Platform::SetAlertPresenter(nullptr); }
    void ShowMessage(const std::string& title, const std::string& text) override
    {
        shown.push_back(title + "|" + text);
    }
    Platform::AssertionAnswer AskAssertion(const std::string& title, const std::string& text) override
    {
        shown.push_back(title + "|" + text);
        return m_Answer;
    }
    std::vector<std::string> shown;

private:
    Platform::AssertionAnswer m_Answer;
};

// Changes a copy of the current flags and sets it back, so the other flags keep their values.
void SetLogAsserts(bool on)
{
    ErrorHandlingFlags flags = GetErrorHandlingFlags();
    flags.LogAsserts = on;
    SetErrorHandlingFlags(flags);
}

// The assertion slot records into lines, with LogAsserts on.
void RecordAssertions(std::vector<std::wstring>& lines)
{
    // The slot takes ownership of the logger, but lines still belongs to the caller and must
    // outlive any logging.
    InstallLogger(LoggerSlot::ASSERTION, new RecordingLogger(lines));
    SetLogAsserts(true);
}

} // namespace

// Switches and slots

TEST(DiagnosticSwitchTests, DefaultsBeforeAnythingIsSet)
{
    const ErrorHandlingFlags& flags = GetErrorHandlingFlags();
    EXPECT_FALSE(flags.LogAsserts);
    EXPECT_TRUE(flags.ShowMessageBoxes);
    EXPECT_FALSE(flags.HeapChecking);
    EXPECT_FALSE(flags.MaskFPExceptions);
    // Runs from one below the first category to one past the last, so out-of-range numbers must
    // also read as off.
    for (int i = -1; i <= LOG_CATEGORY_COUNT; ++i)
        EXPECT_FALSE(IsCategoryEnabled(i)) << i;
    EXPECT_STREQ("Miscellaneous", GetLogCategoryName(LOG_MISCELLANEOUS));
    EXPECT_STREQ("StartupLog", GetLogCategoryName(LOG_STARTUP_LOG));
    EXPECT_STREQ("OtherLogging", GetLogCategoryName(10));
    // Names end at index 10. The next index gives null, not an empty text.
    EXPECT_EQ(nullptr, GetLogCategoryName(11));
    for (LoggerSlot slot : {LoggerSlot::GENERAL, LoggerSlot::ASSERTION, LoggerSlot::CATEGORY})
        EXPECT_EQ(nullptr, GetLogger(slot));

    ErrorHandlingFlags changed;
    changed.LogAsserts = true;
    changed.ShowMessageBoxes = false;
    changed.MaskFPExceptions = true;
    SetErrorHandlingFlags(changed);
    EXPECT_TRUE(GetErrorHandlingFlags().LogAsserts);
    EXPECT_FALSE(GetErrorHandlingFlags().ShowMessageBoxes);
    EXPECT_TRUE(GetErrorHandlingFlags().MaskFPExceptions);
}

TEST(DiagnosticSwitchTests, SlotsOwnTheirLoggers)
{
    std::vector<std::wstring> lines;
    bool firstDeleted = false;
    bool secondDeleted = false;
    // The logger sets the flag when it is destroyed, which makes the slot's deletions visible.
    RecordingLogger* first = new RecordingLogger(lines, &firstDeleted);
    InstallLogger(LoggerSlot::GENERAL, first);
    InstallLogger(LoggerSlot::GENERAL, first); // the same one again: kept alive
    EXPECT_FALSE(firstDeleted);
    EXPECT_EQ(first, GetLogger(LoggerSlot::GENERAL));
    // Installing a different logger deletes the one it replaces.
    InstallLogger(LoggerSlot::GENERAL, new RecordingLogger(lines, &secondDeleted));
    EXPECT_TRUE(firstDeleted);

    bool assertionDeleted = false;
    bool categoryDeleted = false;
    InstallLogger(LoggerSlot::ASSERTION, new RecordingLogger(lines, &assertionDeleted));
    InstallLogger(LoggerSlot::CATEGORY, new RecordingLogger(lines, &categoryDeleted));
    // With LogAsserts on, the missing logger is the only thing left to stop the DebugLog call
    // below, which must cope with an empty slot.
    SetLogAsserts(true);
    ClearLoggers();
    EXPECT_TRUE(secondDeleted);
    EXPECT_TRUE(assertionDeleted);
    EXPECT_TRUE(categoryDeleted);
    DebugLog(Kel::String(L"written nowhere"));
    EXPECT_TRUE(lines.empty());
}

TEST(DiagnosticSwitchTests, CategoryLoggingNeedsTheCategoryOn)
{
    std::vector<std::wstring> lines;
    InstallLogger(LoggerSlot::CATEGORY, new RecordingLogger(lines));
    LogToCategory(LOG_SCORE_FILES, "a.cpp", 1, L"off");
    SetCategoryEnabled(LOG_SCORE_FILES, true);
    LogToCategory(LOG_SCORE_FILES, "a.cpp", 2, L"on");
    LogToCategory(LOG_UNICODE, "a.cpp", 3, L"other category");
    // The first call came before the category was on, and the third names a category that never
    // was.
    EXPECT_EQ(std::vector<std::wstring>{L"ScoreFiles|a.cpp|2|on"}, lines);
}

// Error reporting

TEST(ErrorReportingTests, ReportErrorWritesAndShows)
{
    AlertResponder responder;
    TestSupport::StandardErrorCapture capture;
    ReportError(Kel::String(L"disk \u00e9 full"));
    ReportException(std::runtime_error("escaped"));
    EXPECT_EQ("disk \xC3\xA9 full\nescaped\n", capture.Text());
    EXPECT_EQ((std::vector<std::string>{"Message|disk \xC3\xA9 full", "Message|escaped"}), responder.shown);
}

TEST(ErrorReportingTests, DebugTextReachesAssertionLoggerOnlyWithLogAsserts)
{
    std::vector<std::wstring> lines;
    InstallLogger(LoggerSlot::ASSERTION, new RecordingLogger(lines));
    DebugLog(Kel::String(L"off"));
    LogDebugText("f.cpp", 4, L"off too");
    SetLogAsserts(true);
    DebugLog(Kel::String(L"on"));
    LogDebugText("f.cpp", 4, L"with place");
    EXPECT_EQ((std::vector<std::wstring>{L"(null)|(null)|0|on", L"(null)|f.cpp|4|with place"}), lines);
}

TEST(ErrorReportingTests, ReportOSErrorLogsCodeAndPlace)
{
    std::vector<std::wstring> lines;
    RecordAssertions(lines);
    // Code 0 means no error and logs nothing.
    ReportOSError(0, "file.cpp", 12);
    EXPECT_TRUE(lines.empty());

    ReportOSError(-36, "file.cpp", 12);
    // One error makes two lines: a direct one with the caller's place, then one from the
    // exception.
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(L"(null)|file.cpp|12|OSError: -36 at file.cpp:12", lines[0]);
    // then through Exception::Log, at this module's own place
    EXPECT_NE(std::wstring::npos, lines[1].find(L"ErrorReporting.cpp|"));
    EXPECT_NE(std::wstring::npos, lines[1].find(L"|OSError: -36 at file.cpp:12"));
    EXPECT_NE(nullptr, std::strstr(GetThrowFile(), "ErrorReporting.cpp"));

    lines.clear();
    ReportOSError(5, "", 12);
    ReportOSError(6, nullptr, 12);
    // Two errors with two lines each, so the direct lines are at 0 and 2. Without a file name,
    // whether empty or null, the text leaves out the "at" part.
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ(L"(null)||12|OSError: 5", lines[0]);
    EXPECT_EQ(L"(null)|(null)|12|OSError: 6", lines[2]);
}

TEST(ErrorReportingTests, LogFilePathsAreInTheLogsFolder)
{
    // QV_LOG_DIR must be set for this test, since a std::string cannot be made from a null
    // pointer.
    const std::string logs = std::getenv("QV_LOG_DIR");
    const std::wstring folder(logs.begin(), logs.end());
    EXPECT_EQ(folder + L"/debug.log", std::wstring(GetDebugLogPath().c_str()));
    EXPECT_EQ(folder + L"/error.log", std::wstring(GetErrorLogPath().c_str()));
    EXPECT_EQ(folder + L"/Startup.log", std::wstring(GetStartupLogPath().c_str()));

    EXPECT_TRUE(SetLogFileFolder(L"/var/x"));
    EXPECT_EQ(std::wstring(L"/var/x/Startup.log"), GetStartupLogPath().c_str());
    // The name "/debug.log" adds 10 characters, which makes the path 2 longer than the capacity.
    const std::wstring tooLong(kLogFilePathCapacity - 8, L'a'); // fits alone, not with "/debug.log"
    EXPECT_FALSE(SetLogFileFolder(tooLong.c_str()));
    EXPECT_FALSE(SetLogFileFolder(nullptr));
    // A refused folder leaves the previous one in force.
    EXPECT_EQ(std::wstring(L"/var/x/debug.log"), GetDebugLogPath().c_str());
}

// Exceptions

TEST(ExceptionTests, WhatIsCutToTheBufferAndKeptPerException)
{
    const std::wstring longText(600, L'x');
    Exception longOne{Kel::String(longText)};
    Exception shortOne{Kel::String(L"short \u00e9")};
    const char* longWhat = longOne.what();
    const char* shortWhat = shortOne.what();
    // The last byte of the buffer is kept for the terminating null.
    EXPECT_EQ(std::string(kExceptionWhatCapacity - 1, 'x'), longWhat);
    EXPECT_STREQ("short \xC3\xA9", shortWhat);
    EXPECT_EQ(std::string(kExceptionWhatCapacity - 1, 'x'), longWhat); // not overwritten by the other

    // a character that does not fit whole is left out
    std::wstring accented(kExceptionWhatCapacity - 2, L'y');
    accented += L"\u00e9";
    Exception cut{Kel::String(accented)};
    EXPECT_EQ(std::string(kExceptionWhatCapacity - 2, 'y'), cut.what());

    try
    {
        throw Exception(Kel::String(L"thrown"));
    }
    catch (const std::exception& e)
    {
        EXPECT_STREQ("thrown", e.what());
    }
    Exception copy(shortOne);
    EXPECT_STREQ("short \xC3\xA9", copy.what());
    EXPECT_EQ(0, copy.GetValue());
}

TEST(ExceptionTests, LogSetsThrowPlaceAndWritesWithLogAsserts)
{
    std::vector<std::wstring> lines;
    Exception e(Kel::String(L"logged, not thrown"));
    // The throw place is recorded even with LogAsserts off. Only the written line depends on the
    // flag.
    e.Log("reader.cpp", 40);
    EXPECT_STREQ("reader.cpp", GetThrowFile());
    EXPECT_EQ(40, GetThrowLine());
    EXPECT_TRUE(lines.empty());

    RecordAssertions(lines);
    e.Log("reader.cpp", 41);
    EXPECT_EQ(std::vector<std::wstring>{L"(null)|reader.cpp|41|logged, not thrown"}, lines);
    SetThrowFile("x.cpp");
    SetThrowLine(2);
    EXPECT_STREQ("x.cpp", GetThrowFile());
    EXPECT_EQ(2, GetThrowLine());
}

// Contract assertions

TEST(ContractTests, FailureTextFormats)
{
    struct Case
    {
        const char* expression;
        const char* message;
        const char* note;
        const char* file;
        int line;
        const char* expected;
    };
    // The note follows after a space, and without a note there is no trailing space. An empty file
    // or a line of -1 is printed as it stands.
    const Case cases[] = {
        {"E", "M", "", "F", 12, "Assertion E failed: \nM at \nF:12"},
        {"", "M", "", "F", 12, "Assertion  failed: \nM at \nF:12"},
        {"x > 0", "", "see note", "", -1, "Assertion x > 0 failed: \n at \n:-1 see note"},
    };
    for (const Case& c : cases)
    {
        AssertionFailure failure;
        failure.m_Expression = c.expression;
        failure.m_Message = c.message;
        failure.m_Note = c.note;
        failure.m_File = c.file;
        failure.m_Line = c.line;
        failure.Format();
        EXPECT_STREQ(c.expected, failure.m_Text.c_str());
    }
}

TEST(ContractTests, RepeatLimitCountsThisFailure)
{
    // A reference to the shared counts, so what is counted here stays until it is cleared.
    AssertionCounts& counts = GetAssertionCounts();
    EXPECT_EQ(kDefaultAssertionRepeatLimit, GetAssertionRepeatLimit());
    std::vector<bool> answers;
    for (int i = 0; i < 6; ++i)
        answers.push_back(ShouldReportAssertion(counts, "text"));
    // The current failure is counted before the comparison, so four are reported and the fifth is
    // not.
    EXPECT_EQ((std::vector<bool>{true, true, true, true, false, false}), answers);
    // Failures that are no longer reported are still counted.
    EXPECT_EQ(6, counts["text"].count);

    // A limit of 0 means no limit: the count climbs from 6 to 16 and each failure is reported.
    SetAssertionRepeatLimit(0);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(ShouldReportAssertion(counts, "text"));
    ClearAssertionCounts(counts);
    EXPECT_TRUE(counts.empty());
    EXPECT_EQ(2, GetAssertionHandler()());
}

TEST(ContractTests, SuppressionMarksText)
{
    AssertionCounts counts;
    EXPECT_FALSE(IsAssertionSuppressed(counts, "never seen"));
    SuppressAssertion(counts, "new");
    EXPECT_TRUE(IsAssertionSuppressed(counts, "new"));
    // Suppressing a text not seen before creates its entry with a count of 1. An entry that
    // already exists, like "old" below, keeps its count.
    EXPECT_EQ(1, counts["new"].count);
    RecordAssertion(counts, "old");
    RecordAssertion(counts, "old");
    SuppressAssertion(counts, "old");
    EXPECT_TRUE(IsAssertionSuppressed(counts, "old"));
    EXPECT_EQ(2, counts["old"].count);
}

TEST(ContractTests, AssertionLogListsHighestCountFirst)
{
    std::vector<std::wstring> lines;
    RecordAssertions(lines);
    AssertionCounts counts;
    // Recorded first but listed last, which shows that the count decides the order.
    RecordAssertion(counts, "once");
    for (int i = 0; i < 3; ++i)
        RecordAssertion(counts, "thrice");
    WriteAssertionLog(counts);
    const std::wstring dashes(44, L'-');
    // The heading is one log entry and the whole list a second one, with its line breaks inside.
    // The category is empty here, not null.
    const std::vector<std::wstring> expected = {
        L"|(null)|0|Assertion Log: ",
        L"|(null)|0|3: thrice\n" + dashes + L"\n1: once\n" + dashes + L"\n",
    };
    EXPECT_EQ(expected, lines);
}

TEST(ContractTests, AssertionDialogAnswers)
{
    {
        // Each answer has a block of its own, so that one responder is unregistered before the
        // next registers.
        AlertResponder suppress(Platform::AssertionAnswer::SUPPRESS);
        EXPECT_TRUE(AskAssertion("x > 0"));
        EXPECT_EQ(std::vector<std::string>{"Assertion Failed|x > 0"}, suppress.shown);
    }
    {
        AlertResponder debug(Platform::AssertionAnswer::DEBUG); // no debugger attached: no trap
        // Only the suppress answer returns true.
        EXPECT_FALSE(ShowAssertionDialog("x > 0"));
        EXPECT_EQ(1u, debug.shown.size());
    }
    {
        AlertResponder carryOn(Platform::AssertionAnswer::CONTINUE);
        EXPECT_FALSE(ShowAssertionDialog("x > 0"));
        // C3 opens a two-byte character that never ends, so the text cannot be shown and no
        // question is asked.
        EXPECT_FALSE(ShowAssertionDialog("bad \xC3"));
        EXPECT_EQ(1u, carryOn.shown.size()); // invalid UTF-8 shows nothing
    }
    // All responders are gone by now, so the text goes to the default presenter, which writes it
    // to standard error.
    TestSupport::StandardErrorCapture capture;
    EXPECT_FALSE(ShowAssertionDialog("no display")); // the default never waits for an answer
    EXPECT_EQ("Assertion Failed: no display\n", capture.Text());
}

TEST(ContractTests, MessageBoxNeedsConvertibleText)
{
    AlertResponder responder;
    ShowMessageBox(Kel::String(L"fine \u00e9"));
    // 0xDC00 is half of a surrogate pair and has no UTF-8 form. The box is left out, not shown
    // with damaged text.
    const wchar_t broken[] = {L'a', static_cast<wchar_t>(0xDC00), 0};
    ShowMessageBox(Kel::String(broken));
    EXPECT_EQ(std::vector<std::string>{"Message|fine \xC3\xA9"}, responder.shown);
}

TEST(ContractTests, DiagnosticOutputHelpers)
{
    wchar_t buffer[kWideNumberLimit * 2];
    IntToWideText(0, buffer);
    EXPECT_STREQ(L"0", buffer);
    IntToWideText(-12, buffer);
    EXPECT_STREQ(L"-12", buffer);
    // The smallest int has no positive counterpart in int, so simply negating it before taking the
    // digits would overflow.
    IntToWideText(INT_MIN, buffer);
    EXPECT_STREQ(L"-2147483648", buffer);
    AppendWideNumber(buffer, L"line ", 42);
    EXPECT_STREQ(L"line 42", buffer);
    CopyWideText(buffer, L"abcdef", 3);
    EXPECT_STREQ(L"abc", buffer);
    // The limit of 5 is for the whole text, not for the added part. Three characters are there
    // already, so only x and y fit.
    AppendWideText(buffer, L"xyz", 5);
    EXPECT_STREQ(L"abcxy", buffer);

    // Narrowing puts a single # in place of a character it cannot represent, so the length stays
    // 3.
    EXPECT_EQ("a#b", NarrowText(std::wstring(L"a\u20acb")));
    EXPECT_EQ(3u, NarrowText(std::wstring(L"a\u20acb")).size());
    EXPECT_EQ(std::wstring(L"abc"), WidenText("abc"));

    TestSupport::StandardErrorCapture capture;
    WriteToErrorStream(L"to stderr \u00e9");
    // A null text writes nothing.
    WriteToErrorStream(nullptr);
    EXPECT_EQ("to stderr \xC3\xA9", capture.Text());

    MarovantDbcTest::Pellimor pellimor;
    EXPECT_EQ(0, pellimor.GetValue());
    EXPECT_TRUE(pellimor.SetValue(7));
    EXPECT_EQ(7, pellimor.GetValue());
}

// System information

TEST(SystemInfoTests, LinuxAnswers)
{
    EXPECT_TRUE(IsMacOSX()); // runs the detection first
    EXPECT_FALSE(IsWindows());
    EXPECT_FALSE(IsWindows2000OrLater());
    EXPECT_FALSE(IsWindowsXPOrLater());
    EXPECT_FALSE(IsWindowsVistaOrLater());
    EXPECT_FALSE(IsWindows7OrLater());
    EXPECT_EQ(kUnknownSystemVersionCode, GetSystemVersionCode());
    EXPECT_STREQ("Unknown system version", GetSystemVersionName());
    // The expected answer follows the pointer size of the build, so the test holds for 32-bit and
    // 64-bit builds.
    EXPECT_EQ(sizeof(void*) == 8, Is64BitCapable());
}

TEST(SystemInfoTests, VersionTable)
{
    // The last hex digit does not count: 0x1039 gives 103 and 0x104B gives 104. Values below
    // 0x1000 give 0, 0x1015 falls back to 100, and those above 0x1070 stay at 107, as 0x10A0
    // shows.
    const std::pair<int, int> values[] = {{0, 0},        {0x0FFF, 0},   {0x1000, 100}, {0x1015, 100},
                                          {0x1020, 102}, {0x1039, 103}, {0x104B, 104}, {0x1050, 105},
                                          {0x1068, 106}, {0x1070, 107}, {0x1072, 107}, {0x10A0, 107}};
    for (const auto& v : values)
        EXPECT_EQ(v.second, SystemVersionCodeFromValue(v.first)) << std::hex << v.first;
    EXPECT_STREQ("Mac OS X Snow Leopard", SystemVersionNameFromCode(106));
    EXPECT_STREQ("Mac OS X Lion", SystemVersionNameFromCode(107));
    EXPECT_STREQ("Windows 95", SystemVersionNameFromCode(400));
    // No value maps to 101, and the name table has no entry for it either.
    EXPECT_STREQ("Unknown system version", SystemVersionNameFromCode(101));
}
