// Switching the server the panel manages, as start-up, Set and Find do: the server is
// asked first, beside the GUI thread, and the new address is kept only when it answers.
#pragma once

#include "Protocol/QVServerAddress.h"
#include "Protocol/QVServerStatus.h"
#include "Utils/Error.h"
#include "Utils/KelString.h"

#include <chrono>
#include <functional>
#include <future>

class QVControlPanelApp;
class QuorvisManagerClient;

// A status that names a protocol version other than the panel's (0 names none).
bool IsOtherProtocolVersion(const QVServerStatus& status);

// What a server said when the panel asked before managing it.
struct QVServerProbe
{
    enum Outcome
    {
        ANSWERED,       // a status came: valid, or of another protocol version
        HOST_NOT_FOUND, // no address for the host (or no socket: the reason says which)
        NO_ANSWER,      // neither the status nor a PING was answered in time
        NOT_A_MANAGER,  // a PING was answered but not the status request
        UNREADABLE      // the status request was answered with what the panel cannot use
    };
    Outcome outcome = NO_ANSWER;
    QVServerStatus status;
    // Why it was not answered, for a person; empty for ANSWERED.
    Kel::String reason;
};

// The probe's status request: fills the status, waiting up to the time-out. The
// default asks with a client of the probe's own; start-up reads through the manager,
// so that its snapshot is the answer.
// Its result tells an answer the panel refused (UNREADABLE, with the reason) apart from
// none at all.
using QVStatusRequest = std::function<Error(QVServerStatus& status, int timeoutSeconds)>;

// Asks the server at the address for its status, waiting up to the time-out, and for
// a PING at the same time. A server answers a PING to every computer on its client
// list but a status only to its managers, so a PING alone, with no answer to the
// status, tells that this computer is not on its manager list; a status answer the
// panel refuses is told by its own fault. A host that is no host name is not looked up. Changes
// nothing of the panel: safe on any thread, never on the GUI thread (it waits).
// client, when given, is the one the probe connects (looks the host up) with, so that
// its owner's Abort ends a look-up under way; it must be for the address.
QVServerProbe ProbeServer(const QVServerAddress& address, int timeoutSeconds, const QVStatusRequest& request = {},
                          QuorvisManagerClient* client = nullptr);

// A server the panel can manage: it answered in its running or configuring state, in
// the panel's protocol version.
bool IsManageable(const QVServerProbe& probe);

// Why the probed server cannot be managed, for a person: the sentence of the way it
// failed (host not found, no answer, not a manager, another version, stopped), then
// the reason on a line of its own. Empty for a manageable server.
Kel::String DescribeProbeFailure(const QVServerProbe& probe);

// Manages the probed server: stores the address ("host:port") in the application and
// reconnects, which reads the status again beside the GUI thread. Nothing waits here.
// False, and nothing changed, when the probe says it cannot be managed.
bool SwitchManagedServer(QVControlPanelApp* application, const Kel::String& address, const QVServerProbe& probe);

namespace QVBesideEvents {
// How often the waiting GUI thread handles its events: far below the 100 ms a person
// notices as a window that does not answer.
constexpr int kSliceMilliseconds = 10;
void HandleEvents();
} // namespace QVBesideEvents

// While the work runs on a thread of its own, the GUI thread goes on handling its
// events (a window stays painted and usable); then the work's result. GUI thread.
template <typename Result>
Result RunBesideEvents(std::function<Result()> work)
{
    std::future<Result> result = std::async(std::launch::async, std::move(work));
    while (result.wait_for(std::chrono::milliseconds(QVBesideEvents::kSliceMilliseconds)) != std::future_status::ready)
        QVBesideEvents::HandleEvents();
    return result.get();
}

// ProbeServer beside the GUI's events.
QVServerProbe ProbeBesideEvents(const QVServerAddress& address, int timeoutSeconds);
