/*
 * Asks a server for its status, sorts what comes back into one outcome, and turns that outcome
 * into either a switch of the managed server or a text for the user. ProbeServer fills a
 * QVServerProbe without touching the application. DescribeProbeFailure and SwitchManagedServer
 * both rest on IsManageable, so they agree about a probe. ProbeBesideEvents runs the same probe on
 * a worker thread while the caller's thread handles events.
 */
#include "Projects/ControlPanel/QVServerConnection.h"

#include "Gui/Windows/GuiWindowedApplication.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVAddressText.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVFailureReport.h"
#include "Projects/ControlPanel/QVNoAnswer.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisClientBase.h"
#include "Protocol/QuorvisClientSocket.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/ResId.h"

namespace {

const wchar_t kLineBreak[] = L"\n";

// The sentence each way of not answering is told with, before its reason.
struct OutcomeSentence
{
    QVServerProbe::Outcome outcome;
    int sentenceId;
};
// ANSWERED needs a row too: a server can answer and still be stopped.
const OutcomeSentence kOutcomeSentences[] = {
    {QVServerProbe::HOST_NOT_FOUND, ControlPanelString::IDS_COULD_NOT_FIND_SERVER},
    {QVServerProbe::NO_ANSWER, ControlPanelString::IDS_ERR_COULD_NOT_CONNECT_TO_SERVER},
    {QVServerProbe::NOT_A_MANAGER, ControlPanelString::IDS_ERROR_WHILE_CONNECTING_TO_SERVER},
    {QVServerProbe::UNREADABLE, ControlPanelString::IDS_ERR_COULD_NOT_CONNECT_TO_SERVER},
    {QVServerProbe::ANSWERED, ControlPanelString::IDS_ERR_COULD_NOT_CONNECT_TO_SERVER},
};

int SentenceFor(QVServerProbe::Outcome outcome)
{
    for (const OutcomeSentence& row : kOutcomeSentences)
        if (row.outcome == outcome)
            return row.sentenceId;
    return ControlPanelString::IDS_ERR_COULD_NOT_CONNECT_TO_SERVER;
}

} // namespace

bool IsOtherProtocolVersion(const QVServerStatus& status)
{
    // A status with protocol 0 is not refused as another version; m_Valid decides about it.
    return status.m_Protocol != 0 && status.m_Protocol != QVProtocol::kProtocolVersion;
}

QVServerProbe ProbeServer(const QVServerAddress& address, int timeoutSeconds, const QVStatusRequest& request,
                          QuorvisManagerClient* client)
{
    QVServerProbe probe;
    QuorvisManagerClient own(address);
    // With a request given, this client only looks the host up and words a missing answer; the
    // status comes through the request.
    QuorvisManagerClient& manager = client ? *client : own;
    // A text no name can have is not looked up.
    const Error connected =
        IsHostNameText(address.GetHost()) ? manager.TryConnect() : QuorvisClientBase::HostNotFound(address.GetHost());
    if (connected.IsError())
    {
        probe.outcome = QVServerProbe::HOST_NOT_FOUND;
        probe.reason = connected.GetDetail();
        return probe;
    }
    // Sent first, so that its answer has the status request's whole wait to come; to
    // the address the look-up found, which is not looked up again.
    const KNIPAddr& found = manager.GetClientSocket()->GetServerAddress();
    QuorvisClientBase ping(QVServerAddress(found.GetAddressText(), found.GetPort()));
    ping.SendMessage(QVTag::Ping, {});
    const Error read =
        request ? request(probe.status, timeoutSeconds) : manager.GetStatus(probe.status, timeoutSeconds);
    // Tested before the read's error: a status of another version counts as answered even when the
    // read failed, so that the version can be named as the cause.
    if (probe.status.m_Valid || IsOtherProtocolVersion(probe.status))
    {
        probe.outcome = QVServerProbe::ANSWERED;
        return probe;
    }
    // Something answered the status request: its own fault is the reason, whatever a
    // PING says.
    if (read.IsError() && !IsNoAnswer(read))
    {
        probe.outcome = QVServerProbe::UNREADABLE;
        probe.reason = read.GetDetail().IsEmpty() ? DescribeFailure(0, read) : read.GetDetail();
        return probe;
    }
    // Also reached when the read reports no error but left the status invalid.
    bool pinged = false;
    QVMessage message;
    // Messages with other tags are dropped; the loop ends at the first PING, or when nothing more
    // is pending or readable.
    while (!pinged && ping.HasPendingMessage(0) && ping.GetNextMessage(message))
        pinged = message.GetTag() == QVTag::Ping;
    probe.outcome = pinged ? QVServerProbe::NOT_A_MANAGER : QVServerProbe::NO_ANSWER;
    probe.reason = pinged ? Kel::String(ResId(ControlPanelString::IDS_NOT_A_MANAGER))
                          : manager.NoAnswer(PROTOCOL_NOT_CONNECTED, timeoutSeconds).GetDetail();
    return probe;
}

bool IsManageable(const QVServerProbe& probe)
{
    // ANSWERED alone is not enough: it also covers another version and a stopped server.
    return probe.outcome == QVServerProbe::ANSWERED && probe.status.m_Valid && !IsOtherProtocolVersion(probe.status) &&
           probe.status.m_State != SERVER_STOPPED;
}

Kel::String DescribeProbeFailure(const QVServerProbe& probe)
{
    if (IsManageable(probe))
        return Kel::String();
    if (probe.outcome == QVServerProbe::ANSWERED && IsOtherProtocolVersion(probe.status))
        return Kel::String(ResId(ControlPanelString::IDS_DIFFERENT_QV_VERSION));
    // ProbeServer leaves the reason empty for ANSWERED, so it is supplied here.
    const Kel::String reason = probe.outcome == QVServerProbe::ANSWERED
                                   ? Kel::String(ResId(ControlPanelString::IDS_ANSWERED_WITHOUT_RUNNING_STATE))
                                   : probe.reason;
    Kel::String text(ResId(SentenceFor(probe.outcome)));
    // An empty reason adds no line break, so the sentence then stands alone.
    if (!reason.IsEmpty())
        text += Kel::String(kLineBreak) + reason;
    return text;
}

bool SwitchManagedServer(QVControlPanelApp* application, const Kel::String& address, const QVServerProbe& probe)
{
    if (!application || !IsManageable(probe))
        return false;
    // ConnectToServer is given no address, so the new one must be stored first.
    application->SetServerAddress(address);
    application->ConnectToServer();
    return true;
}

void QVBesideEvents::HandleEvents()
{
    GuiWindowedApplication::ProcessEvents(0);
}

QVServerProbe ProbeBesideEvents(const QVServerAddress& address, int timeoutSeconds)
{
    // Events handled during the wait can run other page code, so callers must expect their state
    // to have changed. An exception from the probe is rethrown here.
    return RunBesideEvents<QVServerProbe>([address, timeoutSeconds] { return ProbeServer(address, timeoutSeconds); });
}
