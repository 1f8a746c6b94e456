// Switching the server the panel manages, as Set and Find do: the new address is kept
// only when the server answers.
#pragma once

#include "Protocol/QVServerAddress.h"
#include "Protocol/QVServerStatus.h"
#include "Utils/KelString.h"

class QVControlPanelApp;

// Stores the address ("host:port") in the application, reconnects and reads the
// status once, waiting up to the time-out for each reply. True when the status is
// valid and the server is not stopped: the new address stays. Otherwise the previous
// address is put back and reconnected, and false. status receives what the new server
// answered (invalid when nothing did).
bool SwitchManagedServer(QVControlPanelApp* application, const Kel::String& address, int timeoutSeconds,
                         QVServerStatus& status);

// A status that names a protocol version other than the panel's (0 names none).
bool IsOtherProtocolVersion(const QVServerStatus& status);

// What a server said when the panel asked before switching to it.
struct QVServerProbe
{
    enum Outcome
    {
        ANSWERED,       // a status came: valid, or of another protocol version
        HOST_NOT_FOUND, // no address for the host (or no socket: the reason says which)
        NO_ANSWER,      // neither the status nor a PING was answered in time
        NOT_A_MANAGER   // a PING was answered but not the status request
    };
    Outcome outcome = NO_ANSWER;
    QVServerStatus status;
    // Why it was not answered, for a person; empty for ANSWERED.
    Kel::String reason;
};

// Asks the server at the address for its status, waiting up to the time-out, and for
// a PING at the same time. A server answers a PING to every computer on its client
// list but a status only to its managers, so a PING alone tells that this computer is
// not on its manager list. Changes nothing of the panel: safe on any thread.
QVServerProbe ProbeServer(const QVServerAddress& address, int timeoutSeconds);
