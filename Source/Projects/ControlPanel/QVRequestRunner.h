// QVRequestRunner: runs a page's management requests off the GUI thread, one after the
// other in the order asked, so the window stays painted and usable whatever the server
// does. Each request gets a manager client of its own for the address it names (it
// never waits for the panel's other requests, nor they for it); its work runs on a
// worker thread and its done runs afterwards on the GUI thread, where the work's
// results (captured by both) are read.
//
// Made, used and destroyed on the GUI thread. Cancel and the destructor abort the
// request under way (the client's Abort ends its waits at once) and drop those queued:
// their done is never called. The word of a request that ended just before its cancel
// is never taken for a later request's: the GUI thread joins a worker only once it
// has posted its own.
#pragma once

#include "Gui/Windows/PostReceiver.h"
#include "Protocol/QVServerAddress.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

class QuorvisManagerClient;

class QVRequestRunner : public PostReceiver
{
public:
    // Any thread but the GUI thread's: the request itself.
    using Work = std::function<void(QuorvisManagerClient& client)>;
    // The GUI thread, once the work has returned.
    using Done = std::function<void()>;

    // The worker's name, as the system shows it.
    static constexpr char kThreadName[] = "QVRequest";

    QVRequestRunner();
    ~QVRequestRunner() override;
    QVRequestRunner(const QVRequestRunner&) = delete;
    QVRequestRunner& operator=(const QVRequestRunner&) = delete;

    // Queues the request; it starts once those before it are done. Without a windowed
    // application (no message poster) it runs here, done included, before Run returns.
    void Run(const QVServerAddress& server, Work work, Done done);

    // A request runs or waits.
    bool IsBusy() const { return m_Worker != nullptr || !m_Queue.empty(); }

    // Aborts the request under way and drops the queued ones; no done of theirs runs.
    void Cancel();

    int OnPostedData(MessagePosterData* data) override;

private:
    class Worker;
    struct Job
    {
        QVServerAddress server;
        Work work;
        Done done;
    };

    void StartNext();

    std::deque<Job> m_Queue;
    std::unique_ptr<Worker> m_Worker;
    // Workers made so far: each one's serial, named in its word of the end.
    uint64_t m_WorkersMade = 0;
    Done m_RunningDone;
    bool m_Draining = false;
};
