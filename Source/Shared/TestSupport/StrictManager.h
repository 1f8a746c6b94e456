#pragma once

// A manager as one written from the protocol's description would read its
// replies, for tests of what the server sends to managers. It reads as
// StrictReader does, and each request has the shape of the management client's:
//   - set variable: the Acknowledgement's first argument is the code; none, or an
//     acknowledgement without arguments, reads 301;
//   - get variable: a VariableValue "1" with a value, else 301;
//   - commands (start, stop, restart, quit): sent, nothing awaited;
//   - acknowledged requests (log mark, comment, status, reopen): no acknowledgement
//     reads 309, one without arguments 0, else its code;
//   - close and warn: messages taken oldest put-aside first, anything but an
//     Acknowledgement dropped; the first Acknowledgement makes it 0 and the one
//     message that may follow within a second is taken and dropped; none 309;
//   - status: taken the same way, header, records and the Acknowledgement;
//   - log download: the stream link asked for (its Acknowledgement awaited, its
//     code not read), connected, the log asked for, one frame read.
// Results are the protocol's codes (ProtocolErrorCode), as such a manager reports them.

#include "Protocol/QVMessageTags.h"
#include "TestSupport/StrictReader.h"

#include <string>
#include <vector>

namespace TestSupport {

// A status answer as the manager reads it.
struct StrictStatus
{
    bool valid = false;
    int state = 0;
    long long uptime = 0;
    long long clientCount = 0;
    std::string version;
    long long protocol = 0;
    // Each record's arguments.
    std::vector<std::vector<std::string>> records;
};

class StrictManager : public StrictReader
{
public:
    // The protocol's waits: a status message, the message after an
    // acknowledgement of close or warn, and the log's frame.
    static constexpr int kStatusWaitMs = 5000;
    static constexpr int kAfterAcknowledgementMs = 1000;
    static constexpr int kLogFrameWaitMs = 5000;

    // A manager on ip (a free port) of the server.
    explicit StrictManager(const UdpEndpoint& server, const std::string& ip = "127.0.0.1");

    // Any request awaited the protocol's way: the reply's strings (tag first),
    // empty when none came.
    std::vector<std::string> Request(const std::string& tag, const std::vector<std::string>& arguments,
                                     const std::string& replyTag, int timeoutMs = kReplyWaitMs);
    int SetVariable(const std::string& name, const std::string& value, std::vector<std::string>* reply = nullptr);
    int GetVariable(const std::string& name, std::string& value);
    int Command(const std::string& tag);
    // reply receives the acknowledgement's strings (tag first) when one came.
    int Acknowledged(const std::string& tag, const std::vector<std::string>& arguments,
                     std::vector<std::string>* reply = nullptr, int timeoutMs = kReplyWaitMs);
    int CloseClients(const std::vector<std::string>& selectors);
    int WarnClients(const std::string& text, const std::vector<std::string>& selectors);
    // arguments: those of the request (the protocol version unless given).
    int GetStatus(StrictStatus& status, int timeoutMs = kStatusWaitMs,
                  const std::vector<std::string>& arguments = {QVProtocol::kProtocolVersionText});
    // 0 with the frame's payload (an empty frame too), 309 otherwise. The link is
    // closed when it returns, whatever came.
    int DownloadLog(int firstLine, std::string& payload);
    // The next download's send-log request is lost on the way (never sent); the
    // manager waits for the frame all the same.
    void LoseNextSendLogRequest();

private:
    bool m_LoseSendLogRequest = false;

    // Close and warn: the messages up to the acknowledgement.
    int ReadAcknowledgementFirst();
};

} // namespace TestSupport
