// Requests about the managed server's clients that several pages share.
#pragma once

class QVServerStatus;
class QuorvisManagerClient;

// Asks the server, in one request, to close every client the snapshot lists (its ids
// in the snapshot's order). An empty list is sent too: the server then closes every
// client it has, also those that joined after the snapshot. The request's result is
// not looked at: the next refresh shows what is left. Returns the number of ids sent;
// 0 and nothing sent without a client (null).
int CloseAllClients(QuorvisManagerClient* client, const QVServerStatus& status);
