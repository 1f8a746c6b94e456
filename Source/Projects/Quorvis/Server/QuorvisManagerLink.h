#pragma once

// A manager's stream link, opened by its open-stream-link request: the
// connection from the manager's address, then at most one frame, the log, after
// which the link closes. A link with nothing to send stays until the manager's
// close request.

#include "Projects/Quorvis/Server/QuorvisRelayTransfer.h"
#include "Utils/Network/FrameSender.h"

#include <memory>
#include <vector>

class QuorvisManagerLink : public QuorvisRelayTransfer
{
public:
    // Awaits the manager's connection from nowMs on.
    QuorvisManagerLink(Quorvis& server, const KNIPAddr& manager, uint64_t nowMs);
    ~QuorvisManagerLink() override;

    // Sends the bytes as one frame once connected (at once when it is); a link
    // that already sends ignores it.
    void Send(std::vector<unsigned char> bytes, uint64_t nowMs);

    void TakeConnection(OwnedDescriptor connection, uint64_t nowMs) override;
    short GetEvents() const override;
    void OnReady(short revents, uint64_t nowMs) override;
    void OnDeadline(uint64_t nowMs) override;

private:
    void StartSending(uint64_t nowMs);

    std::unique_ptr<FrameSender> m_Sender;
};
