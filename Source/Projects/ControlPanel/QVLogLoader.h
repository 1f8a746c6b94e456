// QVLogLoader: reads and writes the managed server's log off the GUI thread. A load
// downloads the lines from a first line on with a manager client of its own (it never
// waits for the panel's other requests, nor they for it), keeps the whole lines of what
// came and parses them into rows; the log page's other requests (Mark, Status, Comment,
// Clear) run the same way. The result reaches the GUI thread through the message
// poster, where the callback given at construction gets it. One request at a time, so
// they reach the server in the order they were started.
//
// Made, started and destroyed on the GUI thread; the destructor aborts a request under
// way (the manager client's Abort ends its waits at once, whatever the server does),
// joins its thread and drops its result.
#pragma once

#include "Gui/Windows/PostReceiver.h"
#include "Projects/ControlPanel/QVLogLines.h"
#include "Protocol/QVServerAddress.h"
#include "Utils/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QuorvisManagerClient;

class QVLogLoader : public PostReceiver
{
public:
    // What a request does.
    enum class Action
    {
        READ,    // download the log from firstLine on
        MARK,    // write a separator
        STATUS,  // write the server's status
        COMMENT, // write the comment
        CLEAR,   // empty the log (the server writes its status into the new one)
    };

    struct Request
    {
        Action action = Action::READ;
        QVServerAddress server;
        // COMMENT: the text, UTF-8.
        std::string comment;
        // The first server line to ask for, from 1.
        int firstLine = 1;
        // Seconds since 1970 when the server started: the rows' times count from it.
        TimeValue serverStart = 0;
        // What ParseLogChunk is given: the rows the load adds follow these.
        LogParseState parseState;
        uint32_t chunk = 0;
        // With checkFirstLine, the line before firstLine that the caller holds: the
        // download must start with it (it is then left out), else the log is another
        // one now (cleared or replaced) and logChanged is set.
        bool checkFirstLine = false;
        std::string expectedFirstLine;
        // The caller's own tag, handed back with the result.
        uint64_t generation = 0;
    };

    struct Result
    {
        Request request;
        // The request's error; for a download nothing else is set then.
        Error error;
        // The whole lines that came, as sent; empty when none.
        std::vector<unsigned char> bytes;
        std::vector<LogRow> rows;
        // Where reading stopped: the next load goes on from there.
        LogParseState parseState;
        // Server lines the load moves on by: the next load asks from firstLine + lines.
        int lines = 0;
        // The log no longer holds the caller's last line; nothing else is set then.
        bool logChanged = false;
    };

    // The thread's name, as the system shows it.
    static constexpr char kThreadName[] = "QVLogLoader";

    // finished runs on the GUI thread with each load's result; it may start the next.
    explicit QVLogLoader(std::function<void(Result&)> finished);
    ~QVLogLoader() override;
    QVLogLoader(const QVLogLoader&) = delete;
    QVLogLoader& operator=(const QVLogLoader&) = delete;

    bool IsLoading() const { return m_Loading; }
    // False, and nothing started, while a load is under way. Without a windowed
    // application (no message poster) the load runs here and finished is called
    // before Start returns.
    bool Start(const Request& request);

    // Ends the request under way (its result is the abort's error) and lets the next
    // one start when it has come back. Nothing while none runs.
    void Abort();

    // The whole load: what the thread runs, with its own client. Any thread.
    static void Load(Result& result);
    static void Load(QuorvisManagerClient& client, Result& result);

    int OnPostedData(MessagePosterData* data) override;

private:
    class Worker;

    std::function<void(Result&)> m_Finished;
    std::unique_ptr<Worker> m_Worker;
    bool m_Loading = false;
};
