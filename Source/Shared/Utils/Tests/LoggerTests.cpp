/*
 * Compares the exact bytes each logger writes for the same kinds of call, since line format,
 * character conversion and line endings differ between them. Standard error is captured, and files
 * go to the temporary directory. File loggers live in inner blocks so that they are closed before
 * their file is read back.
 */
#include "Utils/CErrLogger.h"
#include "Utils/CompositeLogger.h"
#include "Utils/DebugStreamLogger.h"
#include "Utils/FileLogger.h"

#include "RecordingLogger.h"
#include "TestSupport/StandardErrorCapture.h"
#include "TestSupport/TempEnv.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// TMPDIR must be set, because a std::string can't be built from a null pointer.
std::string TempPath(const char* name)
{
    return std::string(std::getenv("TMPDIR")) + "/" + name;
}

// Widens byte by byte, which is right for ASCII paths.
std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

} // namespace

TEST(LoggerTests, CErrLoggerWritesFileLineAndMessageWithoutCategoryByDefault)
{
    CErrLogger logger;
    TestSupport::StandardErrorCapture capture;
    logger.Log("Cat", "file.cpp", 12, L"the message");
    // A null file name drops the name but keeps the line number in parentheses.
    logger.Log(nullptr, nullptr, 3, L"no file");
    logger.SetDisplay(true, true, true);
    logger.Log("Cat", "file.cpp", 12, L"with category \u00e9");
    // Write adds no line break, so the two pieces join up.
    logger.Write("narrow ");
    logger.Write(L"wide");
    EXPECT_EQ("file.cpp(12): the message\n"
              "(3): no file\n"
              "Cat : file.cpp(12): with category \xC3\xA9\n"
              "narrow wide",
              capture.Text());
}

TEST(LoggerTests, FileLoggerLineFormats)
{
    const std::string path = TempPath("file-logger.txt");
    const std::wstring message = L"caf\u00e9 \u266b";
    {
        FileLogger logger(Wide(path).c_str(), false);
        ASSERT_TRUE(logger.IsOpen());
        logger.Log("Cat", "file.cpp", 12, L"the message");
        // Empty category and file count as absent, and the line number goes with the file.
        logger.Log("", "", 12, L"alone");
        // Each character outside ASCII is written as one '*', unlike the UTF-8 of CErrLogger.
        logger.Log(nullptr, nullptr, 0, message.c_str());
        logger.SetDisplay(false, true, false);
        logger.Log("Cat", "file.cpp", 12, L"no line");
        logger.Write("raw");
        logger.Write(L"AB");
    }
    EXPECT_EQ(std::wstring(L"caf\u00e9 \u266b"), message); // the caller's text is untouched
    // Wide text given to Write goes out raw, two bytes per character with the low byte first. The
    // explicit length 4 keeps the zero bytes in the expected string.
    EXPECT_EQ(std::string("Cat : file.cpp:12: the message\n"
                          "alone\n"
                          "caf* *\n"
                          "file.cpp: no line\n"
                          "raw") +
                  std::string("A\0B\0", 4),
              TestSupport::ReadFile(path));
}

TEST(LoggerTests, FileLoggerAppendsOrEmpties)
{
    const std::string path = TempPath("append.txt");
    TestSupport::WriteFile(path, "old\n");
    {
        FileLogger logger(Wide(path).c_str(), true);
        logger.Log(nullptr, nullptr, 0, L"added");
    }
    EXPECT_EQ("old\nadded\n", TestSupport::ReadFile(path));
    {
        // Opening without append empties the file at once, even though nothing is logged.
        FileLogger logger(Wide(path).c_str(), false);
        logger.Close();
        EXPECT_FALSE(logger.IsOpen());
    }
    EXPECT_EQ("", TestSupport::ReadFile(path));
}

TEST(LoggerTests, DebugStreamLoggerShortensSourcePaths)
{
    DebugStreamLogger logger;
    const std::wstring message = L"m\u00fc";
    TestSupport::StandardErrorCapture capture;
    // Everything up to and including "/Source/" is cut; a path without it stays whole. When no
    // path is left, the line number is dropped too.
    logger.Log("Cat", "/home/me/Source/Shared/Utils/Foo.cpp", 7, L"first");
    logger.Log(nullptr, "/elsewhere/Foo.cpp", 8, L"second");
    logger.Log(nullptr, nullptr, 9, message.c_str());
    logger.Log(nullptr, "/x/Source/", 10, L"nothing left of the path");
    // Write ends its text with a line break here, and a null text writes nothing at all.
    logger.Write("narrow");
    logger.Write(static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ("Shared/Utils/Foo.cpp(7) : first\n"
              "/elsewhere/Foo.cpp(8) : second\n"
              "m*\n"
              "nothing left of the path\n"
              "narrow\n",
              capture.Text());
    EXPECT_EQ(std::wstring(L"m\u00fc"), message);
}

TEST(LoggerTests, CompositeForwardsInOrderAndOwnsItsLoggers)
{
    // Both recorders append to the same list, so each call shows up as a pair before the next
    // call's entries. The composite deletes them when its block ends.
    std::vector<std::wstring> lines;
    bool firstDeleted = false;
    bool secondDeleted = false;
    {
        CompositeLogger composite;
        composite.AddLogger(new RecordingLogger(lines, &firstDeleted));
        composite.AddLogger(new RecordingLogger(lines, &secondDeleted));
        composite.Log("C", "f", 1, L"m");
        composite.Write("n");
        composite.Write(L"w");
    }
    EXPECT_TRUE(firstDeleted);
    EXPECT_TRUE(secondDeleted);
    const std::vector<std::wstring> expected = {L"C|f|1|m", L"C|f|1|m", L"write:n", L"write:n", L"write:w", L"write:w"};
    EXPECT_EQ(expected, lines);
}

TEST(LoggerTests, CompositeOfStandardErrorAndFileWritesBoth)
{
    const std::string path = TempPath("composite.txt");
    TestSupport::StandardErrorCapture capture;
    {
        CompositeLogger composite;
        composite.AddLogger(new CErrLogger);
        composite.AddLogger(new FileLogger(Wide(path).c_str(), false));
        // One call, two layouts: each logger keeps its own format and its own default for showing
        // the category.
        composite.Log("Cat", "a.cpp", 5, L"both");
    }
    EXPECT_EQ("a.cpp(5): both\n", capture.Text());
    EXPECT_EQ("Cat : a.cpp:5: both\n", TestSupport::ReadFile(path));
}
