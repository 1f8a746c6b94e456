/*
 * Plays the manager's side of the protocol for tests: it sends requests as datagrams and turns
 * what comes back into protocol codes, 0 meaning done. Most calls send, then let StrictReader's
 * WaitForReply pick out the one expected tag. The close, warn and status calls take messages in
 * turn with NextMessage instead, because there other messages may precede or follow the
 * acknowledgement. The log download uses both channels: datagrams to ask, a TCP link to receive.
 */
#include "TestSupport/StrictManager.h"

#include "Protocol/QVMessageTags.h"
#include "TestSupport/FakeQuorvisServer.h"
#include "TestSupport/RawTcpLink.h"
#include "Utils/ProtocolErrorCodes.h"

#include <utility>

namespace TestSupport {

namespace {

using Strings = std::vector<std::string>;

// What a manager understands from a server.
const std::set<std::string> kManagerTags = {QVTag::StatusHeader, QVTag::StatusClientRecord, QVTag::Acknowledgement,
                                            QVTag::VariableValue};

// The status header's arguments: uptime, reserved, count, reserved, version, protocol, state.
constexpr size_t kHeaderUptime = 0;
constexpr size_t kHeaderCount = 2;
constexpr size_t kHeaderVersion = 4;
constexpr size_t kHeaderProtocol = 5;
constexpr size_t kHeaderState = 6;

// The fallback covers only a missing argument; one that is present goes through ProtocolNumber
// whatever it holds.
long long NumberAt(const Strings& arguments, size_t index, long long fallback)
{
    return index < arguments.size() ? ProtocolNumber(arguments[index]) : fallback;
}

// An acknowledgement's code: its first argument, 0 without one.
int CodeOf(const Datagram& acknowledgement)
{
    return static_cast<int>(NumberAt(acknowledgement.Args(), 0, 0));
}

} // namespace

StrictManager::StrictManager(const UdpEndpoint& server, const std::string& ip) : StrictReader(server, ip, kManagerTags)
{
}

Strings StrictManager::Request(const std::string& tag, const Strings& arguments, const std::string& replyTag,
                               int timeoutMs)
{
    Datagram reply;
    if (!Send(tag, arguments) || !WaitForReply(replyTag, reply, timeoutMs))
        return {};
    return reply.Strings();
}

// A failed send and a missing answer give different codes here, unlike in Acknowledged, which
// returns PROTOCOL_NOT_SENT for both.
int StrictManager::SetVariable(const std::string& name, const std::string& value, Strings* reply)
{
    if (!Send(QVTag::SetVariableRequest, {name, value}))
        return PROTOCOL_NOT_SENT;
    Datagram acknowledgement;
    if (!WaitForReply(QVTag::Acknowledgement, acknowledgement, kReplyWaitMs))
        return PROTOCOL_NO_REPLY;
    if (reply)
        *reply = acknowledgement.Strings();
    // CodeOf would read an acknowledgement without arguments as 0, that is success, so that case
    // is caught first. The reply has been handed out by then.
    return acknowledgement.Args().empty() ? PROTOCOL_NO_REPLY : CodeOf(acknowledgement);
}

int StrictManager::GetVariable(const std::string& name, std::string& value)
{
    if (!Send(QVTag::GetVariableRequest, {name}))
        return PROTOCOL_NOT_SENT;
    Datagram reply;
    if (!WaitForReply(QVTag::VariableValue, reply, kReplyWaitMs))
        return PROTOCOL_NO_REPLY;
    const Strings arguments = reply.Args();
    // Only a first argument of 1 carries a value: {"1", "x"} yields x, while {"0", "x"} or {"1"}
    // returns PROTOCOL_NO_REPLY and leaves value untouched.
    if (arguments.size() < 2 || ProtocolNumber(arguments[0]) != 1)
        return PROTOCOL_NO_REPLY;
    value = arguments[1];
    return 0;
}

int StrictManager::Command(const std::string& tag)
{
    return Send(tag, {}) ? 0 : PROTOCOL_NOT_SENT;
}

int StrictManager::Acknowledged(const std::string& tag, const Strings& arguments, Strings* reply, int timeoutMs)
{
    if (!Send(tag, arguments))
        return PROTOCOL_NOT_SENT;
    Datagram acknowledgement;
    if (!WaitForReply(QVTag::Acknowledgement, acknowledgement, timeoutMs))
        return PROTOCOL_NOT_SENT;
    if (reply)
        *reply = acknowledgement.Strings();
    return CodeOf(acknowledgement);
}

// Returns 0 once an acknowledgement is taken, without looking at its code. The first message may
// take kReplyWaitMs to come, but later gaps are limited to kAfterAcknowledgementMs, and a longer
// one before the acknowledgement ends in PROTOCOL_NOT_SENT.
int StrictManager::ReadAcknowledgementFirst()
{
    if (!HasPending(kReplyWaitMs))
        return PROTOCOL_NOT_SENT;
    // After the acknowledgement one more message, if it comes within the wait, is
    // taken and dropped.
    int result = PROTOCOL_NOT_SENT;
    Datagram message;
    while (NextMessage(message, kAfterAcknowledgementMs))
    {
        if (result == 0)
            break;
        if (message.Tag() == QVTag::Acknowledgement)
            result = 0;
    }
    return result;
}

int StrictManager::CloseClients(const Strings& selectors)
{
    Send(QVTag::CloseClientsRequest, selectors);
    return ReadAcknowledgementFirst();
}

int StrictManager::WarnClients(const std::string& text, const Strings& selectors)
{
    // The text must come first, with the selectors after it: "a" with {"1", "2"} travels as {"a",
    // "1", "2"}.
    Strings arguments = {text};
    arguments.insert(arguments.end(), selectors.begin(), selectors.end());
    Send(QVTag::WarnClientsRequest, arguments);
    return ReadAcknowledgementFirst();
}

int StrictManager::GetStatus(StrictStatus& status, int timeoutMs, const std::vector<std::string>& arguments)
{
    status = StrictStatus();
    Send(QVTag::StatusRequest, arguments);
    Datagram message;
    // The acknowledgement ends the list. timeoutMs applies to each message anew, so a long list
    // may take longer in total.
    while (NextMessage(message, timeoutMs))
    {
        const std::string tag = message.Tag();
        const Strings arguments = message.Args();
        if (tag == QVTag::Acknowledgement)
            break;
        if (tag == QVTag::StatusClientRecord)
        {
            status.records.push_back(arguments);
            continue;
        }
        if (tag != QVTag::StatusHeader)
            continue;
        // A short header leaves the remaining fields as they were: with five arguments, uptime,
        // count and version are read, but protocol and state are not.
        status.uptime = NumberAt(arguments, kHeaderUptime, status.uptime);
        status.clientCount = NumberAt(arguments, kHeaderCount, status.clientCount);
        if (arguments.size() > kHeaderVersion)
            status.version = arguments[kHeaderVersion];
        status.protocol = NumberAt(arguments, kHeaderProtocol, status.protocol);
        status.state = static_cast<int>(NumberAt(arguments, kHeaderState, status.state));
        status.valid = true;
    }
    // Protocol 0 passes as not stated. On either error below, the fields and records already read
    // stay in status; only valid is withdrawn.
    if (status.protocol != 0 && status.protocol != QVProtocol::kProtocolVersion)
    {
        status.valid = false;
        return PROTOCOL_VERSION_MISMATCH;
    }
    if (status.state == 0)
    {
        status.valid = false;
        return PROTOCOL_NOT_CONNECTED;
    }
    return 0;
}

int StrictManager::DownloadLog(int firstLine, std::string& payload)
{
    Send(QVTag::OpenStreamLinkRequest, {});
    Datagram acknowledgement;
    if (!WaitForReply(QVTag::Acknowledgement, acknowledgement, kReplyWaitMs))
        return PROTOCOL_NOT_SENT;
    std::unique_ptr<RawTcpStream> link = RawTcpStream::Connect(Server().ip, Server().port, Ip());
    // The exchange clears the flag as it reads it, so just one request is lost. A download that
    // ends earlier, for want of an acknowledgement, leaves the flag set for the next.
    if (!std::exchange(m_LoseSendLogRequest, false))
        Send(QVTag::SendLogRequest, {QVProtocol::kProtocolVersionText, std::to_string(firstLine)});
    if (!link || !link->ReceiveFrame(payload, kLogFrameWaitMs))
        return PROTOCOL_NOT_SENT;
    return 0;
}

void StrictManager::LoseNextSendLogRequest()
{
    m_LoseSendLogRequest = true;
}

} // namespace TestSupport
