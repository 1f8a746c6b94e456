// Requests about the managed server's clients that several pages share.
#pragma once

#include "Utils/Error.h"
#include "Utils/KelString.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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
// action's sentence, then on lines of their own the installed translator's text with
// the error's reasons, in an alert and on standard error (ShowFailure). True (and
// nothing shown) for success; a null window shows no alert. An empty action gives the
// translator's text alone.
// A request the server did not answer (IsNoAnswer) is not said to have failed: with the
// request named (its button's text), the alert says that no answer came and the server
// may still carry it out (NoAnswerSentence), with the reason; the caller reads the
// server again. False for it too.
bool ReportRequestResult(GuiWindow* parent, const Kel::String& action, const Error& result,
                         const Kel::String& request = Kel::String());
bool ReportRequestResult(GuiWindow* parent, const Error& result);

// "N of M clients listed." with the read's reason on a line of its own, for a snapshot
// that stands although its read failed (records lost on the way, or more than its
// header counts): the pages show its header and the records that came with this note.
// Empty for any other snapshot.
Kel::String ClientsListedNote(const QVServerStatus& status, const Error& result);

// A status a page read itself, by a request of its own (after Start, Stop or a close),
// is newer than the manager's snapshot until the monitor refreshes that: the page
// shows its own read meanwhile, never the snapshot from before its request.
class QVNewerStatus
{
public:
    // Keeps the read (not null) and its result as newer than current, the manager's
    // snapshot when the read came back.
    void Keep(std::shared_ptr<const QVServerStatus> read, const Error& readResult, const QVServerStatus& current);
    // While the manager's snapshot is still the one the read was newer than, replaces
    // it (and its result) with the read, shared; once the manager has another, drops
    // the read. True when it replaced them.
    bool Apply(std::shared_ptr<const QVServerStatus>& status, Error& result);
    void Drop();

private:
    struct Signature
    {
        int32_t valid = 0;
        int32_t state = 0;
        int32_t uptime = 0;
        int32_t count = 0;
        size_t records = 0;
        bool operator==(const Signature& other) const;
    };
    static Signature SignatureOf(const QVServerStatus& status);

    bool m_Kept = false;
    std::shared_ptr<const QVServerStatus> m_Read;
    Error m_ReadResult;
    Signature m_Superseded;
};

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
// message: UTF-8; empty sends the standard warning. reached, when given: the clients
// the server says it warned, in all.
Error WarnClientsInRequests(QuorvisManagerClient& client, const std::string& message,
                            const std::vector<std::string>& selectors, size_t* reached = nullptr);
