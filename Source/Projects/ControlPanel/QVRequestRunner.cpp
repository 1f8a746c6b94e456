#include "Projects/ControlPanel/QVRequestRunner.h"

#include "Gui/Windows/GuiWindowedApplication.h"
#include "Gui/Windows/MessagePoster.h"
#include "Gui/Windows/MessagePosterData.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Utils/KelThread.h"

namespace {

// What a finished request posts to its runner.
const int32_t kDoneMessage = 1;

// A finished request's word names its worker: the word of one cancelled since (its
// worker joined, its done dropped) may still be on its way, and must not be taken for
// the worker that runs now, which would be joined on the GUI thread mid-request.
class DoneData : public MessagePosterData
{
public:
    DoneData(PostReceiver* receiver, uint64_t worker) : MessagePosterData(receiver, kDoneMessage), m_Worker(worker) {}
    uint64_t GetWorker() const { return m_Worker; }

private:
    uint64_t m_Worker;
};

MessagePoster* FindPoster()
{
    GuiWindowedApplication* application = GuiWindowedApplication::GetInstance();
    return application ? application->GetMessagePoster() : nullptr;
}

} // namespace

class QVRequestRunner::Worker : public KelThread
{
public:
    Worker(QVRequestRunner* runner, uint64_t serial, MessagePoster* poster, const QVServerAddress& server, Work work) :
        m_Runner(runner),
        m_Serial(serial),
        m_Poster(poster),
        m_Client(server),
        m_Work(std::move(work))
    {
    }
    // Ends the request and joins the thread before the members go.
    ~Worker() override
    {
        m_Client.Abort();
        Stop();
    }

    void Run() override
    {
        m_Work(m_Client);
        m_Poster->Post(new DoneData(m_Runner, m_Serial));
    }

    uint64_t GetSerial() const { return m_Serial; }

    // When no thread could start: the request runs here rather than never.
    void RunHere() { m_Work(m_Client); }

private:
    QVRequestRunner* m_Runner;
    uint64_t m_Serial;
    MessagePoster* m_Poster;
    QuorvisManagerClient m_Client;
    Work m_Work;
};

QVRequestRunner::QVRequestRunner() = default;

QVRequestRunner::~QVRequestRunner()
{
    // Joined before the receiver goes, which withdraws a message in flight.
    Cancel();
}

void QVRequestRunner::Run(const QVServerAddress& server, Work work, Done done)
{
    m_Queue.push_back(Job{server, std::move(work), std::move(done)});
    if (!m_Worker)
        StartNext();
}

void QVRequestRunner::Cancel()
{
    m_Queue.clear();
    m_Worker.reset();
    m_RunningDone = nullptr;
}

void QVRequestRunner::StartNext()
{
    MessagePoster* poster = FindPoster();
    // Without a poster the queue is drained here; a done that asks again adds to it.
    if (m_Draining)
        return;
    m_Draining = true;
    while (!m_Queue.empty() && !m_Worker)
    {
        Job job = std::move(m_Queue.front());
        m_Queue.pop_front();
        m_Worker.reset(new Worker(this, ++m_WorkersMade, poster, job.server, std::move(job.work)));
        if (poster && m_Worker->Start(AnsiString(kThreadName)))
        {
            m_RunningDone = std::move(job.done);
            break;
        }
        // No poster, or no thread: the request runs here rather than never.
        m_Worker->RunHere();
        m_Worker.reset();
        if (job.done)
            job.done();
    }
    m_Draining = false;
}

int QVRequestRunner::OnPostedData(MessagePosterData* data)
{
    const auto* finished = dynamic_cast<const DoneData*>(data);
    if (!finished || !m_Worker || finished->GetWorker() != m_Worker->GetSerial())
        return 0;
    // The thread has posted its last: joining it takes no time.
    m_Worker.reset();
    Done done = std::move(m_RunningDone);
    m_RunningDone = nullptr;
    // Done may queue more; the next starts after it, in order.
    if (done)
        done();
    if (!m_Worker)
        StartNext();
    return 0;
}
