#pragma once

// A manager's stream link, opened by its open-stream-link request: it waits for
// its turn (the acknowledgement is held meanwhile), then the connection from the
// manager's address, then at most one frame, the log, after which the link
// closes. The log is read from its files as the frame goes out, after the line
// asked for was found a piece a turn (Prepare, which the relay calls every turn
// while IsPreparing). Connected, it waits for the manager's send-log request as long as a link
// is awaited, and ends at once when the manager closes its connection (a manager
// whose request was lost gives up and closes it) or sends anything on it; the
// manager's close request ends it too.
// A request that is to be refused (no log to send) waits its turn all the same:
// the manager hears the refusal only when no other transfer awaits a connection
// from its address, since a manager may connect whatever the acknowledgement says.

#include "Projects/Quorvis/Server/QuorvisLogDownload.h"
#include "Projects/Quorvis/Server/QuorvisRelayTransfer.h"
#include "Utils/Network/FrameSender.h"

#include <memory>
#include <string>
#include <vector>

class QuorvisManagerLink : public QuorvisRelayTransfer
{
public:
    // Why the request is refused: the acknowledgement's message and detail.
    struct Refusal
    {
        std::string message;
        std::string reason;
    };

    // Waits for its turn until holdUntilMs; refusal: empty message when the link may open.
    QuorvisManagerLink(Quorvis& server, const KNIPAddr& manager, uint64_t holdUntilMs, Refusal refusal);
    ~QuorvisManagerLink() override;

    const Refusal& GetRefusal() const { return m_Refusal; }
    // Its turn came: the manager's connection is awaited from nowMs on.
    void Start(uint64_t nowMs);

    // Sends the log as one frame once it is ready and the link connected; a link
    // that already has a log ignores it.
    void Send(std::unique_ptr<QuorvisLogDownload> log, uint64_t nowMs);
    // The log still looks for the line asked for: Prepare takes a turn's piece of it.
    bool IsPreparing() const { return m_Log != nullptr; }
    void Prepare(uint64_t nowMs);

    void TakeConnection(OwnedDescriptor connection, uint64_t nowMs) override;
    short GetEvents() const override;
    void OnReady(short revents, uint64_t nowMs) override;
    void OnDeadline(uint64_t nowMs) override;

private:
    void StartSending(uint64_t nowMs);
    // Connected and waiting for the send-log request: the manager closed its
    // connection, or sent on it what a manager never sends.
    void CheckConnection();

    Refusal m_Refusal;
    std::unique_ptr<QuorvisLogDownload> m_Log;
    // Its payload's failure is said in the log line of a failed send.
    const QuorvisLogDownload* m_Payload = nullptr;
    std::unique_ptr<FrameSender> m_Sender;
};
