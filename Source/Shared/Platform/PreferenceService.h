#pragma once

#include "Platform/PrefValue.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Platform {

// Per user (this user, any host) or per machine (any user, this host).
enum class PrefScope
{
    USER,
    MACHINE
};

// The preference store of this system: one JSON file per (scope, domain), holding
// one object whose members are the domain's top-level keys.
//   QV_PREFS_DIR set:  $QV_PREFS_DIR/user/<domain>.json, $QV_PREFS_DIR/machine/<domain>.json
//   otherwise:         ${XDG_CONFIG_HOME:-$HOME/.config}/Vorn/, /var/lib/Vorn/
// Values are read from an in-memory copy of the file, loaded on first use.
// SetValue changes that copy and remembers the change; Synchronize writes the
// remembered changes over a fresh read of the file (temporary file, then rename;
// mode 0600) and re-reads it, so values written by other processes become visible.
// Every operation is safe to call from several threads.
class PreferenceService
{
public:
    static PreferenceService& GetInstance();

    // The folder of a scope, without a trailing slash (not created here).
    static std::string GetScopeFolder(PrefScope scope);
    // The file of a domain, or the empty text when the domain is not a usable
    // file name (empty, "." or "..", a slash or a character outside A-Z a-z 0-9 . _ -).
    static std::string GetDomainFile(const std::string& domain, PrefScope scope);
    static bool IsValidDomain(const std::string& domain);

    // The domain that an empty application id stands for: the running program's
    // own. Defaults to the program's file name; the application object sets it.
    void SetCurrentApplicationDomain(const std::string& domain);
    std::string GetCurrentApplicationDomain() const;

    // The stored value of a top-level key; false (and out NONE) when absent. A stored
    // value of a kind this store does not know (null, an array) is found as NONE.
    bool CopyValue(const std::string& key, const std::string& domain, PrefScope scope, PrefValue& out);
    // The top-level keys of a domain, in byte order; false for an unusable domain.
    bool CopyKeyList(const std::string& domain, PrefScope scope, std::vector<std::string>& keys);
    // Stores or replaces a top-level value in memory; a NONE value removes the key.
    // Returns false for an unusable domain. Reaches the file at Synchronize.
    bool SetValue(const std::string& key, const PrefValue& value, const std::string& domain, PrefScope scope);
    // Writes the pending changes (when any) and re-reads the file. Returns false,
    // with the reason in GetLastError and in the error handler, when a change could
    // not be written; the changes stay pending for the next Synchronize.
    bool Synchronize(const std::string& domain, PrefScope scope);

    // Reports a failure found by a user of the store (a value of the wrong kind...).
    void ReportError(const std::string& text);

    // The last failure's text (reading or writing), empty when none happened yet.
    std::string GetLastError() const;
    // Receives every failure text. The default writes it to standard error.
    // An empty function puts the default back.
    void SetErrorHandler(std::function<void(const std::string&)> handler);

    // For tests and tools: forget every in-memory copy (pending changes included).
    void Reset();

    // Reads and writes one preference file directly (used by the service and its tests).
    // ReadFile: true with the values when the file exists and holds a JSON object, true with
    // no values when there is no file; false (error set) when unreadable or not valid.
    static bool ReadFile(const std::string& path, PrefValue& dictionary, std::string& error);
    static bool WriteFileAtomically(const std::string& path, const PrefValue& dictionary, std::string& error);

private:
    PreferenceService() = default;

    struct DomainState
    {
        bool loaded = false;
        PrefValue values = PrefValue::MakeDictionary();
        std::map<std::string, PrefValue> pending; // NONE: removal
    };

    DomainState* StateFor(const std::string& domain, PrefScope scope, std::string& path);
    void LoadIfNeeded(DomainState& state, const std::string& path);
    // StateFor, read from its file on first use; null for an unusable domain.
    DomainState* LoadedStateFor(const std::string& domain, PrefScope scope);
    void ReportLocked(const std::string& text);

    mutable std::mutex m_Mutex;
    std::map<std::string, DomainState> m_Domains; // by file path
    std::string m_CurrentDomain;
    std::string m_LastError;
    std::function<void(const std::string&)> m_ErrorHandler;
};

} // namespace Platform
