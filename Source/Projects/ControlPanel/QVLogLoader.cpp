/*
 * Runs one log request at a time on a worker thread and hands its outcome back to the GUI thread.
 * Start creates the worker, whose Run fills a Result through the static Load and posts it;
 * OnPostedData then joins the thread and passes the Result to the callback. The loading flag stays
 * set from a successful thread start until that message is handled, which is what turns a second
 * request away.
 */
#include "Projects/ControlPanel/QVLogLoader.h"

#include "Gui/Windows/GuiWindowedApplication.h"
#include "Gui/Windows/MessagePoster.h"
#include "Gui/Windows/MessagePosterData.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Utils/KelThread.h"

#include <algorithm>

namespace {

// The message a finished load posts to its loader.
const int32_t kLoadedMessage = 1;

class ResultData : public MessagePosterData
{
public:
    ResultData(PostReceiver* receiver, QVLogLoader::Result&& result) :
        MessagePosterData(receiver, kLoadedMessage),
        m_Result(std::move(result))
    {
    }
    QVLogLoader::Result& GetResult() { return m_Result; }

private:
    QVLogLoader::Result m_Result;
};

MessagePoster* FindPoster()
{
    GuiWindowedApplication* application = GuiWindowedApplication::GetInstance();
    return application ? application->GetMessagePoster() : nullptr;
}

} // namespace

class QVLogLoader::Worker : public KelThread
{
public:
    Worker(QVLogLoader* loader, MessagePoster* poster, const Request& request) :
        m_Loader(loader),
        m_Poster(poster),
        m_Request(request),
        m_Client(request.server)
    {
    }
    // Ends the request and joins the thread before the members go.
    ~Worker() override
    {
        // Abort comes first: Stop joins the thread, and would otherwise wait as long as the server
        // takes to answer.
        m_Client.Abort();
        Stop();
    }

    // Any thread.
    void Abort() { m_Client.Abort(); }

    void Run() override
    {
        Result result;
        result.request = m_Request;
        Load(m_Client, result);
        m_Poster->Post(new ResultData(m_Loader, std::move(result)));
    }

private:
    QVLogLoader* m_Loader;
    MessagePoster* m_Poster;
    Request m_Request;
    QuorvisManagerClient m_Client;
};

QVLogLoader::QVLogLoader(std::function<void(Result&)> finished) : m_Finished(std::move(finished))
{
}

QVLogLoader::~QVLogLoader()
{
    // Joined before the receiver goes, which withdraws a result in flight.
    m_Worker.reset();
}

bool QVLogLoader::Start(const Request& request)
{
    if (m_Loading)
        return false;
    m_Worker.reset();
    MessagePoster* poster = FindPoster();
    if (!poster)
    {
        // The loading flag stays false on this path, so the callback may call Start again from
        // inside this call.
        Result result;
        result.request = request;
        Load(result);
        m_Finished(result);
        return true;
    }
    m_Worker.reset(new Worker(this, poster, request));
    // The result is handled on this same thread, so it cannot clear the flag before this
    // assignment has set it.
    m_Loading = m_Worker->Start(AnsiString(kThreadName));
    if (!m_Loading)
        m_Worker.reset();
    return m_Loading;
}

void QVLogLoader::Abort()
{
    if (m_Worker)
        m_Worker->Abort();
}

void QVLogLoader::Load(Result& result)
{
    QuorvisManagerClient client(result.request.server);
    Load(client, result);
}

void QVLogLoader::Load(QuorvisManagerClient& client, Result& result)
{
    switch (result.request.action)
    {
        case Action::READ: break;
        case Action::MARK: result.error = client.LogMark(); return;
        case Action::STATUS: result.error = client.LogStatus(); return;
        case Action::COMMENT: result.error = client.LogComment(result.request.comment); return;
        case Action::CLEAR: result.error = client.ClearLog(); return;
    }
    result.error = client.ReceiveLog(result.request.firstLine, result.bytes);
    if (result.error.IsError())
    {
        result.bytes.clear();
        return;
    }
    if (result.request.checkFirstLine)
    {
        const std::string& expected = result.request.expectedFirstLine;
        // The size test comes first, as it keeps the index and the comparison within the bytes
        // received. The line feed must follow directly, or a longer line that merely begins with
        // the expected text would pass.
        std::vector<unsigned char>& got = result.bytes;
        // Byte for byte: a line is any bytes, UTF-8 or not.
        if (got.size() <= expected.size() || got[expected.size()] != '\n' ||
            !std::equal(expected.begin(), expected.end(), got.begin(),
                        [](char want, unsigned char have) { return static_cast<unsigned char>(want) == have; }))
        {
            result.logChanged = true;
            got.clear();
            return;
        }
        got.erase(got.begin(), got.begin() + static_cast<ptrdiff_t>(expected.size()) + 1);
        result.lines = 1;
    }
    const char* bytes = reinterpret_cast<const char*>(result.bytes.data());
    // Only shrinks the vector, so the pointer taken above stays valid for counting and parsing.
    result.bytes.resize(CompleteLogLinesLength(bytes, result.bytes.size()));
    result.lines += CountLogLines(bytes, result.bytes.size());
    result.parseState = result.request.parseState;
    ParseLogChunk(bytes, result.bytes.size(), result.request.chunk, result.request.serverStart, result.parseState,
                  result.rows);
}

int QVLogLoader::OnPostedData(MessagePosterData* data)
{
    if (data->GetMessageId() != kLoadedMessage)
        return 0;
    // The thread has posted its last: joining it takes no time.
    m_Worker.reset();
    // Cleared before the callback runs, since Start refuses while it is set and the callback may
    // start the next request.
    m_Loading = false;
    m_Finished(static_cast<ResultData*>(data)->GetResult());
    return 0;
}
