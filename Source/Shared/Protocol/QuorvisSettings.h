#pragma once

// The server's persistent configuration: port, client time-out, log verbosity,
// reconnect identification, the teacher password's digest, and the four access
// lists of address patterns that decide who may be a client or a manager.

#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerVariables.h"

#include <cstdint>
#include <string>
#include <vector>

class Preferences;

class QuorvisSettings
{
public:
    // The kinds that select an access list.
    enum AccessKind
    {
        ALLOW_MANAGE = 1,
        ALLOW_CLIENT = 2,
        BLOCK_MANAGE = 4,
        BLOCK_CLIENT = 8
    };

    static constexpr int kDefaultPort = QVProtocol::kDefaultPort;
    static constexpr int kDefaultTimeout = 300;
    static constexpr int kDefaultVerbosity = 1;
    static constexpr int kMinPort = QVVariableLimits::kMinPort;
    static constexpr int kMaxPort = QVVariableLimits::kMaxPort;

    using AccessList = std::vector<std::string>;

    QuorvisSettings();

    int GetPort() const { return m_Port; }
    int GetTimeout() const { return m_Timeout; }
    int GetVerbosity() const { return m_Verbosity; }
    bool GetIdentifyReconnectingClients() const { return m_IdentifyReconnectingClients; }
    const std::string& GetPassword() const { return m_Password; }

    // 0 and the current value change nothing; a port outside 1..65535 is refused
    // (false).
    bool SetPort(int port);
    // 0 and the current value change nothing.
    void SetTimeout(int seconds);
    // A negative level becomes 0.
    void SetVerbosity(int level);
    void SetIdentifyReconnectingClients(bool on);
    // Stored as given; callers check new digests with IsValidPasswordDigest.
    void SetPassword(const std::string& digest);

    // The list of the kind; null for any other value. Lists change only through
    // the functions below, which keep their parsed patterns in step.
    const AccessList* GetAccessList(int kind) const;
    // Both allow lists are non-empty (the server does not run otherwise).
    bool HasAccessSettings() const;
    // address: a dotted quad, optionally with a port; kind ALLOW_CLIENT or
    // ALLOW_MANAGE. True when an allow entry matches and no block entry does. The
    // manager block list never applies to 127.0.0.1, so that no list can lock the
    // server's own machine out of managing it.
    bool CanAccess(const std::string& address, int kind) const;
    // The same for an IPv4 address in host byte order, without text: the server's
    // gate for every datagram. The patterns were parsed when the lists were set.
    bool CanAccess(uint32_t address, int kind) const;
    // Replaces the list of the kind. Refused (false, the list unchanged) when a
    // pattern is not settable or the kind is unknown. The allow lists get
    // "127.0.0.1" in front when they do not hold it yet.
    bool SetAccessList(const std::vector<std::string>& patterns, int kind);
    // Appends a pattern the list does not hold yet; adding to an allow list takes
    // it off the matching block list. False for a pattern that is not settable or
    // an unknown kind.
    bool AddToAccessList(const std::string& pattern, int kind);
    // Removes the first entry equal to the pattern.
    void RemoveFromAccessList(const std::string& pattern, int kind);
    void ClearAccessLists();
    // The entries joined by ", ".
    std::string GetAccessListText(int kind) const;
    // "Clients Allowed: ...\nManagers Allowed: ...\nClients Blocked: ...\nManagers Blocked: ...\n"
    std::string GetAccessListsText() const;

    // 0 when pattern and address match: up to four dotted numbers read from the
    // start of each text are compared as far as both have them; otherwise the
    // first difference, pattern minus address.
    static int CompareAddressPattern(const std::string& pattern, const std::string& address);
    // A dotted quad whose parts are numbers or "*" (one to four parts), optionally
    // followed by ":port" or "(port)": the shape of any pattern an older store holds.
    static bool IsValidAddressPattern(const std::string& pattern);
    // A pattern that means what it says, the one rule for every entry, set or stored:
    // no port (the gate sees a sender's address only, so a port would be ignored and
    // the pattern match every port), and no number after a "*" ("*.1.2.3",
    // "10.*.0.1"), which the comparison would ignore and so match far more than
    // written.
    static bool IsSettableAddressPattern(const std::string& pattern);
    // Why a pattern is not settable, as one sentence for a person (the server's
    // refusal, its note of a stored entry and the control panel's fields say the
    // same); empty when it is.
    static std::string AddressPatternProblem(const std::string& pattern);
    // What a valid pattern matched when it was read up to its first "*" or port,
    // as older servers read every pattern: "every address", "10.*.*.*",
    // "127.0.0.5 from any port".
    static std::string DescribeMatch(const std::string& pattern);

    // How a stored entry of a list of the kind is read. Older servers stored any
    // valid pattern (IsValidAddressPattern) and matched it up to its first "*" or
    // port; an entry keeps that match where the rule allows: a port is dropped (it
    // was never compared), a number after a "*" is dropped with what follows in a
    // block list (which so keeps blocking what it blocked), and the entry is not
    // read in an allow list (which never lets in more than its entries name).
    struct StoredReading
    {
        enum Outcome
        {
            AS_WRITTEN, // settable as it stands
            READ_AS,    // read as pattern, which matches what the entry matched
            NOT_READ,   // an allow entry that matched more than it names
            INVALID     // no pattern: no server ever read it
        };
        Outcome outcome;
        std::string pattern;
        // For READ_AS and NOT_READ: why the entry is read differently, for a person.
        std::string why;
    };
    static StoredReading ReadStoredPattern(const std::string& stored, int kind);
    // 32 lower-case hex characters.
    static bool IsValidPasswordDigest(const std::string& digest);
    // The digest equals the stored one, compared in constant time. Always false
    // while no digest is stored: there is no built-in teacher password.
    bool IsTeacherPassword(const std::string& digest) const;

    // Reads the settings from the store's tree (meant for a fresh object: the
    // lists are appended to). Stored entries are read by ReadStoredPattern: invalid
    // ones are skipped and said on standard error, as older servers skipped them;
    // GetLoadNotes says which others are read differently and how. A client allow
    // list whose key holds entries, none of them read, holds the local host only: it
    // never falls back to every address because of what it held.
    void Load(Preferences& store);
    // One sentence per stored entry the last Load read differently from older
    // servers, and per allow list it kept nothing of, for the server to say at start.
    const std::vector<std::string>& GetLoadNotes() const { return m_LoadNotes; }
    // Writes every key into the store's tree and saves the store.
    bool Save(Preferences& store) const;

private:
    // A pattern as its text reads: the dotted numbers it starts with (up to four),
    // compared with as many bytes of an address.
    struct ParsedPattern
    {
        int parts;
        long long numbers[4];
    };
    using ParsedList = std::vector<ParsedPattern>;

    AccessList* MutableAccessList(int kind);
    // Parses the patterns of every list again (after any change to one).
    void ParseAccessLists();
    static bool MatchesAny(const ParsedList& patterns, const long long address[4]);

    int m_Port;
    int m_Timeout;
    int m_Verbosity;
    bool m_IdentifyReconnectingClients;
    AccessList m_ClientAllow;
    AccessList m_ClientBlock;
    AccessList m_ManagerAllow;
    AccessList m_ManagerBlock;
    std::string m_Password;
    std::vector<std::string> m_LoadNotes;
    ParsedList m_ParsedClientAllow;
    ParsedList m_ParsedClientBlock;
    ParsedList m_ParsedManagerAllow;
    ParsedList m_ParsedManagerBlock;
};
