// Switching the server the panel manages, as Set and Find do: the new address is kept
// only when the server answers.
#pragma once

#include "Utils/KelString.h"

class QVControlPanelApp;
class QVServerStatus;

// Stores the address ("host:port") in the application, reconnects and reads the
// status once, waiting up to the time-out for each reply. True when the status is
// valid and the server is not stopped: the new address stays. Otherwise the previous
// address is put back and reconnected, and false. status receives what the new server
// answered (invalid when nothing did).
bool SwitchManagedServer(QVControlPanelApp* application, const Kel::String& address, int timeoutSeconds,
                         QVServerStatus& status);

// A status that names a protocol version other than the panel's (0 names none).
bool IsOtherProtocolVersion(const QVServerStatus& status);
