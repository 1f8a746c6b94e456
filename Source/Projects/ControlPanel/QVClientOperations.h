// Requests about the managed server's clients that several pages share.
#pragma once

#include "Utils/Error.h"
#include "Utils/KelString.h"

#include <string>
#include <vector>

class GuiWindow;
class QVServerStatus;
class QuorvisManagerClient;

// Asks the server to close every client the snapshot lists (its ids in the snapshot's
// order), in as few requests as fit one datagram each. An empty list is sent too: the
// server then closes every client it has, also those that joined after the snapshot.
// The requests' results are not looked at: the next refresh shows what is left.
// Returns the number of ids sent; 0 and nothing sent without a client (null).
int CloseAllClients(QuorvisManagerClient* client, const QVServerStatus& status);

// A request that failed (one the socket refused, one too long for a datagram, one the
// server did not acknowledge or refused) is told to the user over the window: the
// installed translator's text with the error's reasons, in an alert and on standard
// error (ShowFailure). True (and nothing shown) for success; a null window shows no
// alert.
bool ReportRequestResult(GuiWindow* parent, const Error& result);

// Sends the message to the clients the selectors name (ids in decimal; none names
// every client) and reports a failure over the window as ReportRequestResult does. A
// message too long for one datagram is refused whole, never cut. False without a client.
bool WarnClients(GuiWindow* parent, QuorvisManagerClient* client, const Kel::String& message,
                 const std::vector<std::string>& selectors);

// The selectors cut into runs of whole selectors, in order, so that a request of the
// tag with the leading arguments and one run fits one datagram. Never an empty run;
// no run for no selectors. A selector that cannot fit even alone gets a run of its
// own (the sender then refuses that request).
std::vector<std::vector<std::string>> SplitSelectorsToFit(const std::string& tag,
                                                          const std::vector<std::string>& leading,
                                                          const std::vector<std::string>& selectors);

// Close and warn requests for the selected clients (decimal ids), one per run of
// SplitSelectorsToFit. Nothing is sent for no selectors: a request without selectors
// would name every client. Every run is sent; the answer is the first failure, else
// no error.
Error CloseClientsInRequests(QuorvisManagerClient& client, const std::vector<std::string>& selectors);
// message: UTF-8; empty sends the standard warning.
Error WarnClientsInRequests(QuorvisManagerClient& client, const std::string& message,
                            const std::vector<std::string>& selectors);
