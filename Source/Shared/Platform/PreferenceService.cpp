/*
 * Keeps preference values in memory per domain file and carries them to and from JSON files on
 * disk. The public calls lock m_Mutex, find the domain's state by file path, and load the file on
 * first use. SetValue changes the memory copy and notes the change in pending. Synchronize reads
 * the file again, lays pending over it and replaces the file through a temporary one. Failures go
 * through ReportLocked, which expects the lock to be held already. The helpers in the unnamed
 * namespace touch no service state, so the static ReadFile and WriteFileAtomically work without
 * the lock.
 */
#include "Platform/PreferenceService.h"

#include "Platform/PlatformEnvironment.h"
#include "Platform/PlatformFileSystem.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

// The C library fills this in before main with the last path part of argv[0].
extern char* program_invocation_short_name;

namespace Platform {

namespace {

const char* const kPrefsDirVariable = "QV_PREFS_DIR";
const char* const kUserSubfolder = "/user";
const char* const kMachineSubfolder = "/machine";
const char* const kMakerFolder = "/Vorn";
const char* const kMachineFolder = "/var/lib/Vorn";
const char* const kFileSuffix = ".json";
const char* const kBadFileSuffix = ".bad";
// mkstemp needs a template that ends in six X characters and replaces them in place.
const char* const kTempSuffix = ".XXXXXX";
// A name of 200 characters grows to 212 with .json and the temporary suffix, which stays below the
// usual 255-byte limit for a file name.
const size_t kMaxDomainLength = 200;
// 67108864 bytes; a file of exactly this size is still read.
const off_t kMaxFileBytes = 64 * 1024 * 1024;
const mode_t kFileMode = 0600;
const mode_t kFolderMode = 0700;
// Integers beyond this cannot be told apart from real numbers in a JSON double.
const double kMaxExactInteger = 9007199254740992.0; // 2^53

// The failures are kept apart because Synchronize treats them differently: MISSING is a normal
// empty start, UNREADABLE forbids writing, and INVALID lets the file be set aside and replaced.
enum class ReadOutcome
{
    OK,
    MISSING,
    UNREADABLE,
    INVALID
};

std::string SystemErrorText(int error)
{
    return std::strerror(error);
}

// Converts recursively. JSON has one number type, so the kind is chosen by value: 3 and 3.0 both
// become INTEGER 3, while 2.5 becomes REAL.
PrefValue FromJson(const QJsonValue& json)
{
    switch (json.type())
    {
        case QJsonValue::String: return PrefValue::MakeString(json.toString().toUtf8().toStdString());
        case QJsonValue::Bool: return PrefValue::MakeBool(json.toBool());
        case QJsonValue::Double:
        {
            double d = json.toDouble();
            // The finite test is needed because floor(infinity) equals infinity. The size limit
            // also keeps the cast to int64_t in range, where an overflow would be undefined.
            if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) <= kMaxExactInteger)
                return PrefValue::MakeInteger(static_cast<int64_t>(d));
            return PrefValue::MakeReal(d);
        }
        case QJsonValue::Object:
        {
            PrefValue dict = PrefValue::MakeDictionary();
            const QJsonObject object = json.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                dict.SetValue(it.key().toUtf8().toStdString(), FromJson(it.value()));
            return dict;
        }
        default: return PrefValue(); // null, arrays: not kinds of this store
    }
}

// The explicit lengths given to fromUtf8 keep texts and keys that contain a zero byte whole.
QJsonValue ToJson(const PrefValue& value)
{
    switch (value.GetType())
    {
        case PrefValue::Type::STRING:
            return QJsonValue(QString::fromUtf8(value.GetString().data(), static_cast<int>(value.GetString().size())));
        case PrefValue::Type::INTEGER: return QJsonValue(static_cast<qint64>(value.GetInteger()));
        // JSON has no notation for NaN or infinity, so such a real is written as null and comes
        // back as NONE.
        case PrefValue::Type::REAL: return std::isfinite(value.GetReal()) ? QJsonValue(value.GetReal()) : QJsonValue();
        case PrefValue::Type::BOOL: return QJsonValue(value.GetBool());
        case PrefValue::Type::DICTIONARY:
        {
            QJsonObject object;
            for (const auto& entry : value.GetEntries())
                object.insert(QString::fromUtf8(entry.first.data(), static_cast<int>(entry.first.size())),
                              ToJson(entry.second));
            return object;
        }
        case PrefValue::Type::NONE: break;
    }
    return QJsonValue();
}

// Whatever the outcome, the caller gets a dictionary: it is emptied first and filled only on OK.
// The error text is set for UNREADABLE and INVALID and left untouched otherwise.
ReadOutcome ReadPreferenceFile(const std::string& path, PrefValue& dictionary, std::string& error)
{
    dictionary = PrefValue::MakeDictionary();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ENOENT)
            return ReadOutcome::MISSING;
        error = path + ": cannot open: " + SystemErrorText(errno);
        return ReadOutcome::UNREADABLE;
    }
    struct stat info;
    // Checking the open descriptor instead of the path makes sure that the file tested is the one
    // read below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        error = path + ": not a regular file";
        ::close(fd);
        return ReadOutcome::UNREADABLE;
    }
    if (info.st_size > kMaxFileBytes)
    {
        error = path + ": file too large";
        ::close(fd);
        return ReadOutcome::INVALID;
    }
    QByteArray bytes;
    char buffer[8192];
    for (;;)
    {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0)
        {
            // A signal that arrives before any data was read is not a failure, so the read is
            // repeated.
            if (errno == EINTR)
                continue;
            error = path + ": cannot read: " + SystemErrorText(errno);
            ::close(fd);
            return ReadOutcome::UNREADABLE;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<int>(n));
        // The size is checked again because the file can grow after fstat; at most one buffer
        // beyond the limit is collected.
        if (bytes.size() > kMaxFileBytes)
        {
            error = path + ": file too large";
            ::close(fd);
            return ReadOutcome::INVALID;
        }
    }
    ::close(fd);
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
    {
        error = path + ": not valid JSON: " + parseError.errorString().toStdString();
        return ReadOutcome::INVALID;
    }
    if (!document.isObject())
    {
        error = path + ": does not hold a JSON object";
        return ReadOutcome::INVALID;
    }
    dictionary = FromJson(document.object());
    return ReadOutcome::OK;
}

// Creates the missing folders of a path (mode 0700).
bool MakeFolders(const std::string& folder, std::string& error)
{
    std::string path;
    size_t start = 0;
    // Each round takes a longer prefix: "/a/b" gives an empty prefix, which is skipped, then "/a",
    // then "/a/b". The <= lets a path without a trailing slash reach its last part.
    while (start <= folder.size())
    {
        size_t slash = folder.find('/', start);
        if (slash == std::string::npos)
            slash = folder.size();
        path = folder.substr(0, slash);
        start = slash + 1;
        if (path.empty())
            continue;
        // EEXIST is the normal case for the upper folders, and also covers another process
        // creating the folder first. It is returned for a plain file too, which is why the stat
        // below checks the final result.
        if (::mkdir(path.c_str(), kFolderMode) != 0 && errno != EEXIST)
        {
            error = path + ": cannot create folder: " + SystemErrorText(errno);
            return false;
        }
    }
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    {
        error = folder + ": not a folder";
        return false;
    }
    return true;
}

// Changes win over the dictionary and untouched keys stay. With {a:1, b:2, c:3} and the changes
// a=9 and c=NONE the result is {a:9, b:2}.
void ApplyChanges(PrefValue& dictionary, const std::map<std::string, PrefValue>& changes)
{
    for (const auto& change : changes)
    {
        if (change.second.IsNone())
            dictionary.RemoveValue(change.first);
        else
            dictionary.SetValue(change.first, change.second);
    }
}

} // namespace

PreferenceService& PreferenceService::GetInstance()
{
    // Never deleted, so destructors of other static objects can still use the service at exit.
    static PreferenceService* instance = new PreferenceService(); // lives to the process's end
    return *instance;
}

std::string PreferenceService::GetScopeFolder(PrefScope scope)
{
    // The variable redirects both scopes at once, so it is looked at before the scope: with /t the
    // folders are /t/user and /t/machine.
    std::string base = GetEnvironmentVariable(kPrefsDirVariable);
    if (!base.empty())
        return WithoutTrailingSlashes(base) + (scope == PrefScope::USER ? kUserSubfolder : kMachineSubfolder);
    if (scope == PrefScope::MACHINE)
        return kMachineFolder;
    std::string config = GetEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.empty())
        config = GetUserBaseFolder() + "/.config";
    return WithoutTrailingSlashes(config) + kMakerFolder;
}

// Without slashes the name cannot leave the scope folder. The character ranges are spelled out so
// that the result does not depend on the C locale. Only the whole names "." and ".." are refused;
// dots inside a name are fine.
bool PreferenceService::IsValidDomain(const std::string& domain)
{
    if (domain.empty() || domain.size() > kMaxDomainLength || domain == "." || domain == "..")
        return false;
    for (char c : domain)
    {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                  c == '-';
        if (!ok)
            return false;
    }
    return true;
}

std::string PreferenceService::GetDomainFile(const std::string& domain, PrefScope scope)
{
    if (!IsValidDomain(domain))
        return std::string();
    return GetScopeFolder(scope) + "/" + domain + kFileSuffix;
}

void PreferenceService::SetCurrentApplicationDomain(const std::string& domain)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_CurrentDomain = domain;
}

std::string PreferenceService::GetCurrentApplicationDomain() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_CurrentDomain.empty())
        return m_CurrentDomain;
    std::string name = program_invocation_short_name ? program_invocation_short_name : "";
    // A program name such as "my app" contains a space and cannot name a domain, so the fixed name
    // takes its place.
    return IsValidDomain(name) ? name : std::string("application");
}

// The caller must hold m_Mutex and use the pointer only while holding it. Later insertions leave
// it valid, because std::map does not move its elements, but Reset destroys the state.
PreferenceService::DomainState* PreferenceService::StateFor(const std::string& domain, PrefScope scope,
                                                            std::string& path)
{
    path = GetDomainFile(domain, scope);
    if (path.empty())
    {
        ReportLocked("unusable preference domain \"" + domain + "\"");
        return nullptr;
    }
    return &m_Domains[path];
}

void PreferenceService::LoadIfNeeded(DomainState& state, const std::string& path)
{
    if (state.loaded)
        return;
    std::string error;
    PrefValue values;
    ReadOutcome outcome = ReadPreferenceFile(path, values, error);
    if (outcome == ReadOutcome::UNREADABLE || outcome == ReadOutcome::INVALID)
        ReportLocked(error);
    ApplyChanges(values, state.pending);
    state.values = values;
    // Set even after a failed read. The domain then acts as empty and the failure is not reported
    // again on every access; Synchronize is what tries the file again.
    state.loaded = true;
}

PreferenceService::DomainState* PreferenceService::LoadedStateFor(const std::string& domain, PrefScope scope)
{
    std::string path;
    DomainState* state = StateFor(domain, scope, path);
    if (state)
        LoadIfNeeded(*state, path);
    return state;
}

bool PreferenceService::CopyValue(const std::string& key, const std::string& domain, PrefScope scope, PrefValue& out)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    out = PrefValue();
    DomainState* state = LoadedStateFor(domain, scope);
    if (!state)
        return false;
    const PrefValue* found = state->values.Find(key);
    if (!found)
        return false;
    out = *found;
    return true;
}

bool PreferenceService::CopyKeyList(const std::string& domain, PrefScope scope, std::vector<std::string>& keys)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    keys.clear();
    DomainState* state = LoadedStateFor(domain, scope);
    if (!state)
        return false;
    for (const auto& entry : state->values.GetEntries())
        keys.push_back(entry.first);
    return true;
}

// Loading comes first, since a later load would replace the values changed here.
bool PreferenceService::SetValue(const std::string& key, const PrefValue& value, const std::string& domain,
                                 PrefScope scope)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    DomainState* state = LoadedStateFor(domain, scope);
    if (!state)
        return false;
    if (value.IsNone())
        state->values.RemoveValue(key);
    else
        state->values.SetValue(key, value);
    // A removal is remembered as NONE instead of being dropped, so that Synchronize also deletes
    // the key from the file. A second change to the same key replaces the first.
    state->pending[key] = value;
    return true;
}

bool PreferenceService::Synchronize(const std::string& domain, PrefScope scope)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string path;
    DomainState* state = StateFor(domain, scope, path);
    if (!state)
        return false;

    std::string error;
    PrefValue stored;
    // Read even when the domain is loaded, because the memory copy may be older than the file.
    ReadOutcome outcome = ReadPreferenceFile(path, stored, error);
    if (outcome == ReadOutcome::UNREADABLE || outcome == ReadOutcome::INVALID)
        ReportLocked(error);

    // With nothing to save the file is left as it is: a missing one is not created and a damaged
    // one is not moved. After a failed read the memory copy becomes empty.
    if (state->pending.empty())
    {
        state->values = stored;
        state->loaded = true;
        return outcome == ReadOutcome::OK || outcome == ReadOutcome::MISSING;
    }

    // Merge what this process changed over what is stored now.
    ApplyChanges(stored, state->pending);
    // Done before the write, so later reads in this process see the merged values even when saving
    // fails.
    state->values = stored;
    state->loaded = true;

    if (outcome == ReadOutcome::UNREADABLE)
    {
        // Writing now would drop the values we could not read.
        ReportLocked(path + ": changes not saved");
        return false;
    }
    if (outcome == ReadOutcome::INVALID)
    {
        // Keep the damaged file for inspection rather than losing it silently.
        std::string aside = path + kBadFileSuffix;
        // The rename replaces an earlier .bad file of the same domain.
        if (std::rename(path.c_str(), aside.c_str()) == 0)
            ReportLocked(path + ": damaged file moved to " + aside);
    }
    if (!WriteFileAtomically(path, stored, error))
    {
        ReportLocked(error);
        return false;
    }
    // Only reached after a successful write; the failing returns above leave the changes for
    // another try.
    state->pending.clear();
    return true;
}

std::string PreferenceService::GetLastError() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_LastError;
}

void PreferenceService::SetErrorHandler(std::function<void(const std::string&)> handler)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ErrorHandler = std::move(handler);
}

void PreferenceService::ReportError(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ReportLocked(text);
}

void PreferenceService::Reset()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Domains.clear();
}

// The caller must hold m_Mutex. The handler runs under that lock, so it must not call a service
// method that locks, such as GetLastError: the mutex is not recursive.
void PreferenceService::ReportLocked(const std::string& text)
{
    m_LastError = text;
    if (m_ErrorHandler)
        m_ErrorHandler(text);
    else
        std::cerr << "Preferences: " << text << std::endl;
}

// Neither touches the memory copies nor calls the error handler; the error text goes back through
// the parameter alone.
bool PreferenceService::ReadFile(const std::string& path, PrefValue& dictionary, std::string& error)
{
    ReadOutcome outcome = ReadPreferenceFile(path, dictionary, error);
    return outcome == ReadOutcome::OK || outcome == ReadOutcome::MISSING;
}

// Readers see either the old file or the complete new one, because the content is finished under a
// temporary name and then renamed over the target. The temporary file lies in the same folder,
// since rename cannot cross file systems.
bool PreferenceService::WriteFileAtomically(const std::string& path, const PrefValue& dictionary, std::string& error)
{
    size_t slash = path.rfind('/');
    // "x.json" gives the folder ".", and "/x.json" first gives an empty text, which stands for the
    // root.
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    if (folder.empty())
        folder = "/";
    if (!MakeFolders(folder, error))
        return false;

    // A value that is not a dictionary is written as an empty object, so the file can be read
    // back.
    QJsonObject object = ToJson(dictionary.IsDictionary() ? dictionary : PrefValue::MakeDictionary()).toObject();
    QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);

    std::string temp = path + kTempSuffix;
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
    {
        error = path + ": cannot create temporary file: " + SystemErrorText(errno);
        return false;
    }
    bool ok = ::fchmod(fd, kFileMode) == 0;
    // errno is saved after each step because the later close and unlink may overwrite it; it has
    // meaning only when ok is false.
    int failure = errno;
    if (ok)
    {
        ok = WriteAll(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
        failure = errno;
    }
    if (ok)
    {
        // The data must reach the disk before the rename, or a crash could leave the final name on
        // an incomplete file.
        ok = ::fsync(fd) == 0;
        failure = errno;
    }
    // Closed on every path, but an earlier failure keeps its own error code.
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0)
    {
        ok = false;
        failure = errno;
    }
    if (!ok)
    {
        ::unlink(temp.c_str());
        error = path + ": cannot write: " + SystemErrorText(failure);
        return false;
    }
    // Syncing the folder makes the rename itself last through a crash. The new file is already in
    // place, so a failure here does not change the result.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
    {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace Platform
