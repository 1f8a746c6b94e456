// Requests about the managed server's clients that several pages share.
#pragma once

#include "Utils/KelString.h"

#include <string>
#include <vector>

class Error;
class GuiWindow;
class QVServerStatus;
class QuorvisManagerClient;

// Asks the server, in one request, to close every client the snapshot lists (its ids
// in the snapshot's order). An empty list is sent too: the server then closes every
// client it has, also those that joined after the snapshot. The request's result is
// not looked at: the next refresh shows what is left. Returns the number of ids sent;
// 0 and nothing sent without a client (null).
int CloseAllClients(QuorvisManagerClient* client, const QVServerStatus& status);

// A request that failed (one the socket refused, one too long for a datagram, one the
// server did not acknowledge) is told to the user over the window: the installed
// translator's text in an alert. True (and nothing shown) for success; a null window
// shows nothing either.
bool ReportRequestResult(GuiWindow* parent, const Error& result);

// Sends the message to the clients the selectors name (ids in decimal; none names
// every client) and reports a failure over the window as ReportRequestResult does. A
// message too long for one datagram is refused whole, never cut. False without a client.
bool WarnClients(GuiWindow* parent, QuorvisManagerClient* client, const Kel::String& message,
                 const std::vector<std::string>& selectors);
