#pragma once

// The server program's command line: one table row per option, each naming the
// handler that reads the option's own arguments and acts. Options are read from
// the second argument on; -v and -D let the reading go on, every other option
// ends it. What is printed goes to standard output, why an option failed to
// standard error.

#include <cstddef>
#include <string>
#include <vector>

class QuorvisCommandLine
{
public:
    // What the options came to.
    struct Outcome
    {
        // No option ended the reading: the server is to run.
        bool runServer = true;
        // -D was given: a hangup reloads instead of ending the program.
        bool daemon = false;
        // The program's exit code when the server does not run: 0, or 1 when an
        // option failed or only printed help or the version.
        int exitCode = 0;
    };

    // arguments: the whole command line, the program's name first.
    explicit QuorvisCommandLine(const std::vector<std::string>& arguments);

    Outcome Run();

    // The usage text (with the version) on standard output.
    static void PrintUsage();
    // Asks the server for its status and prints it; false when it could not be read.
    static bool PrintServerStatus(const std::string& serverText);

private:
    using Handler = void (QuorvisCommandLine::*)(const std::string& option);
    struct Row
    {
        const char* option;
        Handler handler;
    };
    static const Row kOptions[];
    static Handler FindHandler(const std::string& option);

    // The argument after the current one (the reading moves to it), else the fallback.
    std::string NextArgument(const std::string& fallback);
    // At least count arguments follow the current one.
    bool Follow(size_t count) const;
    // A management action's result, and a failure with its reason on standard error.
    void Result(bool done);
    void Fail(const std::string& reason);

    void Unittest(const std::string& option);
    void Test(const std::string& option);
    void Stress(const std::string& option);
    void TestFileTransfer(const std::string& option);
    void Help(const std::string& option);
    void Version(const std::string& option);
    void Verbose(const std::string& option);
    void Daemon(const std::string& option);
    void Ignored(const std::string& option);
    void Query(const std::string& option);
    void Discover(const std::string& option);
    void KickOrWarn(const std::string& option);
    void DumpLog(const std::string& option);
    void ServerControl(const std::string& option);
    void GetVariable(const std::string& option);
    void SetVariable(const std::string& option);
    void Unknown(const std::string& option);

    std::vector<std::string> m_Arguments;
    // The argument the reading is at.
    size_t m_Index = 1;
    // The server text of the management options when none is given.
    std::string m_DefaultServer;
    Outcome m_Outcome;
};
