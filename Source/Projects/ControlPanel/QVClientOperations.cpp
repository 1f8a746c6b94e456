/*
 * Turns operations on a server's clients into manager requests and their results into text for the
 * user. Selectors are cut into runs by packed size, each run goes out as its own request, and the
 * first error stands for the whole operation. ReportRequestResult then words that error, apart
 * from requests that merely got no answer. QVNewerStatus is separate: it holds a status a page
 * read itself and puts it in place of the manager's snapshot until that snapshot changes.
 */
#include "Projects/ControlPanel/QVClientOperations.h"

#include "Gui/Windows/GuiWindow.h"
#include "Projects/ControlPanel/QVFailureReport.h"
#include "Projects/ControlPanel/QVNoAnswer.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/StdStringFunctions.h"

#include <functional>

namespace {
// "N of M clients listed.": a snapshot short of its count.
const wchar_t kOf[] = L" of ";
const wchar_t kClientsListed[] = L" clients listed.";
const wchar_t kNoteLineBreak[] = L"\n";
} // namespace

Kel::String ClientsListedNote(const QVServerStatus& status, const Error& result)
{
    // An invalid status has no counts worth quoting, and a read without error needs no note.
    if (!status.m_Valid || !result.IsError())
        return Kel::String();
    Kel::String note = Kel::String::FromInt(static_cast<int>(status.m_Clients.size())) + Kel::String(kOf) +
                       Kel::String::FromInt(status.m_ClientCount) + Kel::String(kClientsListed);
    if (!result.GetDetail().IsEmpty())
        note += Kel::String(kNoteLineBreak) + result.GetDetail();
    return note;
}

namespace {

// The bytes one argument adds to a packed message.
long PackedArgumentLength(const std::string& argument)
{
    // Packing without a buffer only measures. The same message is measured with and without the
    // argument, so whatever both share cancels out and only the argument's own cost remains.
    return PackMessage(nullptr, 0, std::string(), {argument}) - PackMessage(nullptr, 0, std::string(), {});
}

// Sends one request per run; the first failure wins, the later runs are sent all the
// same.
Error SendInRuns(const char* tag, const std::vector<std::string>& leading, const std::vector<std::string>& selectors,
                 const std::function<Error(const std::vector<std::string>&)>& send)
{
    Error first = kNoError;
    for (const std::vector<std::string>& run : SplitSelectorsToFit(tag, leading, selectors))
    {
        const Error result = send(run);
        // A later failure does not replace the first, and a later success does not clear it.
        if (result.IsError() && !first.IsError())
            first = result;
    }
    return first;
}

} // namespace

int CloseAllClients(QuorvisManagerClient* client, const QVServerStatus& status)
{
    if (client == nullptr)
        return 0;
    std::vector<std::string> ids;
    ids.reserve(status.m_Clients.size());
    for (const QVStatusClientInfo& info : status.m_Clients)
        ids.push_back(StringFromUInt(static_cast<unsigned int>(info.m_Id)));
    // The empty list must go to the client directly: CloseClientsInRequests makes no run from it
    // and would send nothing, while a request without ids names every client.
    if (ids.empty())
        client->CloseClients(ids);
    else
        CloseClientsInRequests(*client, ids);
    return static_cast<int>(ids.size());
}

bool ReportRequestResult(GuiWindow* parent, const Kel::String& action, const Error& result, const Kel::String& request)
{
    if (!result.IsError())
        return true;
    const Kel::String reason = DescribeFailure(0, result);
    // Without a request name there is no sentence to build, so an unanswered request then falls
    // through to the ordinary failure text.
    if (IsNoAnswer(result) && !request.IsEmpty())
    {
        ShowFailure(parent, NoAnswerSentence(request) + Kel::String(L"\n") + reason);
        return false;
    }
    ShowFailure(parent, action.IsEmpty() ? reason : action + Kel::String(L"\n") + reason);
    return false;
}

bool ReportRequestResult(GuiWindow* parent, const Error& result)
{
    return ReportRequestResult(parent, Kel::String(), result);
}

bool QVNewerStatus::Signature::operator==(const Signature& other) const
{
    // Compares a few header values and the record count, not the client records themselves, so two
    // snapshot objects with equal values count as the same one.
    return valid == other.valid && state == other.state && uptime == other.uptime && count == other.count &&
           records == other.records;
}

QVNewerStatus::Signature QVNewerStatus::SignatureOf(const QVServerStatus& status)
{
    Signature signature;
    signature.valid = status.m_Valid;
    signature.state = status.m_State;
    signature.uptime = status.m_Uptime;
    signature.count = status.m_ClientCount;
    signature.records = status.m_Clients.size();
    return signature;
}

void QVNewerStatus::Keep(std::shared_ptr<const QVServerStatus> read, const Error& readResult,
                         const QVServerStatus& current)
{
    // Must be tested before the move below, which empties read. A null read keeps nothing, and
    // Apply then leaves the caller's status alone.
    m_Kept = read != nullptr;
    m_Read = std::move(read);
    m_ReadResult = readResult;
    m_Superseded = SignatureOf(current);
}

bool QVNewerStatus::Apply(std::shared_ptr<const QVServerStatus>& status, Error& result)
{
    // A null status is left as it is and the kept read survives for a later call.
    if (!m_Kept || !status)
        return false;
    // The monitor's next refresh gives another uptime at least: from then on its
    // snapshot is the newer one.
    if (!(SignatureOf(*status) == m_Superseded))
    {
        // If the superseded snapshot had uptime 500, the read is used while the manager still
        // shows 500; at 505 the signatures differ, the read is dropped for good and the caller
        // keeps its own status.
        Drop();
        return false;
    }
    status = m_Read;
    result = m_ReadResult;
    return true;
}

void QVNewerStatus::Drop()
{
    m_Kept = false;
    m_Read.reset();
    m_ReadResult = kNoError;
}

bool WarnClients(GuiWindow* parent, QuorvisManagerClient* client, const Kel::String& message,
                 const std::vector<std::string>& selectors)
{
    if (client == nullptr)
        return false;
    // Sends all selectors in a single request, unlike WarnClientsInRequests, which splits them.
    return ReportRequestResult(parent, client->WarnClients(ToUTF8(message), selectors));
}

std::vector<std::vector<std::string>> SplitSelectorsToFit(const std::string& tag,
                                                          const std::vector<std::string>& leading,
                                                          const std::vector<std::string>& selectors)
{
    // Every run repeats the tag and leading arguments, so each starts from this length.
    const long base = PackMessage(nullptr, 0, tag, leading);
    std::vector<std::vector<std::string>> runs;
    long length = base;
    for (const std::string& selector : selectors)
    {
        const long added = PackedArgumentLength(selector);
        // With a base of 20, a limit of 100 and selectors costing 30 each, two fit (80); the third
        // would make 110 and opens a new run, counted from 20 again.
        if (runs.empty() || (length + added > QVProtocol::kMaxDatagramBytes && length > base))
        {
            runs.emplace_back();
            length = base;
        }
        runs.back().push_back(selector);
        length += added;
    }
    return runs;
}

Error CloseClientsInRequests(QuorvisManagerClient& client, const std::vector<std::string>& selectors)
{
    return SendInRuns(QVTag::CloseClientsRequest, {}, selectors,
                      [&](const std::vector<std::string>& run) { return client.CloseClients(run); });
}

Error WarnClientsInRequests(QuorvisManagerClient& client, const std::string& message,
                            const std::vector<std::string>& selectors, size_t* reached)
{
    // The default text is filled in before splitting, so the runs are measured with the message
    // that is really sent.
    const std::string sent = message.empty() ? std::string(QVManagement::kDefaultWarning) : message;
    size_t warned = 0;
    const Error result =
        SendInRuns(QVTag::WarnClientsRequest, {sent}, selectors, [&](const std::vector<std::string>& run) {
            // Each request reports only its own clients, so the counts are summed; 12 and 7 give
            // 19.
            size_t runReached = 0;
            const Error runResult = client.WarnClients(sent, run, runReached);
            warned += runReached;
            return runResult;
        });
    // Written on failure too: the caller then gets the total the requests reported, next to the
    // first error.
    if (reached)
        *reached = warned;
    return result;
}
