// The command line's options that end before anything is sent: what the reading
// comes to, what is printed and why an option failed. No socket is opened.
#include "Projects/Quorvis/Server/QuorvisCommandLine.h"
#include "TestSupport/StandardErrorCapture.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One run of the command line: the options as typed after the program name, and the outcome and
// texts expected of it.
struct Case
{
    std::vector<std::string> options;
    bool runServer;
    bool daemon;
    // Compared only when runServer is false; the rows that let the server run carry 0 as a filler.
    int exitCode;
    // Texts the output and the error output hold; empty for no check.
    std::string printed;
    std::string explained;
};

// Each row is run in this process by a fresh QuorvisCommandLine with both output streams captured,
// then its outcome and texts are compared. A new option that ends the reading needs a row here.
TEST(CommandLineTest, OptionsEndTheReadingOrLetTheServerRunWithTheirTextsAndExitCodes)
{
    // Serves two ways: as the text some rows expect, and as the text that must be absent where a
    // row expects nothing printed.
    const std::string usage = "Usage:   Quorvis [options]";
    const std::string badPort = "a port is a number from 1 to 65535";
    // Longer than the 65535 bytes a UDP datagram's length field can state, so no single datagram
    // could carry it.
    const std::string tooLong(70000, 'w');
    const std::vector<Case> cases = {
        {{}, true, false, 0, "", ""},
        {{"-v", "-D", "-vv"}, true, true, 0, "", ""},
        // An option that ends the reading leaves the rest unread.
        {{"-v", "-bogus", "-D"}, false, false, 1, usage, ""},
        {{"-help"}, false, false, 1, usage, ""},
        {{"-?"}, false, false, 1, usage, ""},
        {{"-V"}, false, false, 1, "For use with Marovant 7 only", ""},
        {{"-localstatus", "-D"}, false, false, 0, "", ""},
        {{"-unittest"}, false, false, 0, "Unit test: \n", ""},
        // Options without the arguments they need print the usage.
        {{"-getvar"}, false, false, 1, usage, ""},
        {{"-setvar", "TIMEOUT"}, false, false, 1, usage, ""},
        {{"-dumplog"}, false, false, 1, usage, ""},
        {{"-getvar", "NOPE", "127.0.0.1:9"}, false, false, 1, "Error getting variable", "Unknown variable \"NOPE\""},
        {{"-getvar", "TEACHER_PASSWORD", "127.0.0.1:9"},
         false,
         false,
         1,
         "Error getting variable",
         "TEACHER_PASSWORD cannot be read: the server keeps only its digest"},
        {{"-setvar", "NOPE", "1", "127.0.0.1:9"}, false, false, 1, "Error setting variable", "Unknown variable"},
        {{"-setvar", "TIMEOUT", "1", "127.0.0.1:70000"}, false, false, 1, "Error setting variable", badPort},
        {{"-query", "127.0.0.1:abc"}, false, false, 1, "", badPort},
        {{"-discover", "127.255.255.255", "0"}, false, false, 1, "", "Invalid port \"0\": " + badPort},
        {{"-kick", "", "127.0.0.1:9"}, false, false, 1, "", "An empty client selector names no client"},
        {{"-warn", tooLong, "all", "127.0.0.1:9"}, false, false, 1, "", "The text is too long"},
        {{"-test", "127.0.0.1:0"}, false, false, 1, "In test mode", badPort},
        {{"-stop", "127.0.0.1:65536"}, false, false, 1, "", badPort},
    };
    for (const Case& c : cases)
    {
        // The first row has no options, so options[0] must not be read there. Other rows show the
        // first option and the count, as in "-getvar ...3", which also keeps the 70000-character
        // text out of the trace.
        SCOPED_TRACE(c.options.empty() ? std::string("(none)")
                                       : c.options[0] + " ..." + std::to_string(c.options.size()));
        // The program's name takes the first place, as in argv, so the options start at index 1.
        std::vector<std::string> arguments = {"Quorvis"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        // Both captures must stand before Run, or what it writes would be missed.
        TestSupport::StandardErrorCapture output(STDOUT_FILENO);
        TestSupport::StandardErrorCapture errors;
        const QuorvisCommandLine::Outcome outcome = QuorvisCommandLine(arguments).Run();
        const std::string explained = errors.Text();
        const std::string printed = output.Text();
        EXPECT_EQ(outcome.runServer, c.runServer);
        EXPECT_EQ(outcome.daemon, c.daemon);
        if (!c.runServer)
        {
            EXPECT_EQ(outcome.exitCode, c.exitCode);
        }
        // An empty text is found at position 0, so a row without one passes here.
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        EXPECT_NE(explained.find(c.explained), std::string::npos) << explained;
        // A row such as "-query" with port "abc" fails for its value, not its form, so the usage
        // must not appear.
        if (c.printed.empty())
        {
            EXPECT_EQ(printed.find(usage), std::string::npos) << printed;
        }
    }
}

} // namespace
