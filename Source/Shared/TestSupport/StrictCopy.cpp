/*
 * Plays a client of the server: sends its requests, handles what the server sends and keeps the
 * results for a test to read. HandleNext takes one message, records it and calls the method
 * Handlers maps its tag to; Join, HandleUntil and the background thread build on it, while Request
 * waits for one reply by tag. m_Session, a recursive lock, covers a whole exchange, and
 * m_ViewMutex covers just the stored results, so getters answer during a transfer. Where both are
 * held, m_Session comes first. Files are announced by datagram and then move as frames over a TCP
 * link.
 */
#include "TestSupport/StrictCopy.h"

#include "Protocol/QVMessageTags.h"
#include "TestSupport/FakeQuorvisServer.h"
#include "Utils/ProtocolErrorCodes.h"

#include <algorithm>
#include <chrono>

namespace TestSupport {

namespace {

using Strings = std::vector<std::string>;

// What a copy understands from a server; everything else it drops unread.
const std::set<std::string> kCopyTags = {QVTag::SessionReply,
                                         QVTag::Poll,
                                         QVTag::Warning,
                                         QVTag::DuplicateIdRefusal,
                                         QVTag::ClosingNotice,
                                         QVTag::TeacherGranted,
                                         QVTag::TeacherRefused,
                                         QVTag::FreezeNotice,
                                         QVTag::Notice,
                                         QVTag::StreamsComing,
                                         QVTag::FileRequest,
                                         QVTag::FileRequestRejected,
                                         QVTag::ReleaseTeacherReply,
                                         QVTag::ClientList,
                                         QVTag::StudentRequestReply,
                                         QVTag::TransferReply,
                                         QVTag::StopRequestedFilesReply,
                                         QVTag::Ping,
                                         QVTag::Ping2};

// The copy's own number for itself in the start message.
const char kClientNumber[] = "7";
const char kComputerName[] = "StrictComputer";
const char kUserName[] = "StrictUser";

// Arguments before the names of a StreamsComing: sender id, value, count.
const size_t kStreamsComingHead = 3;

// The wire form of a yes or no, which FirstIsNonZero reads back from a reply.
const char* Flag(bool on)
{
    return on ? "1" : "0";
}

// reply still has its tag at index 0, so the first argument is reply[1]. A missing reply and a
// bare tag both count as no.
bool FirstIsNonZero(const Strings& reply)
{
    return reply.size() > 1 && ProtocolNumber(reply[1]) != 0;
}

std::string OrNoId(const std::string& text)
{
    return text.empty() ? std::string(QVProtocol::kNoId) : text;
}

// The closing notice's reason code as the copy's session reports it.
int NoticeOfReason(const Strings& arguments)
{
    if (arguments.empty())
        return StrictCopy::kNoticeClosed;
    // Codes not listed, and a notice without any code, count as a plain close.
    switch (ProtocolNumber(arguments[0]))
    {
        case QVProtocol::kReasonOtherProtocol:
        case QVProtocol::kReasonNoClientId: return StrictCopy::kNoticeProtocol;
        case QVProtocol::kReasonNotRunning: return StrictCopy::kNoticeNotRunning;
        default: return StrictCopy::kNoticeClosed;
    }
}

} // namespace

StrictCopy::StrictCopy(const UdpEndpoint& server, const std::string& ip, const std::string& uid) :
    StrictReader(server, ip, kCopyTags),
    m_Uid(uid)
{
}

// The thread uses this object's members, so it has to be joined before they are destroyed;
// destroying a thread still joinable would also end the process.
StrictCopy::~StrictCopy()
{
    StopHandling();
}

// Maps the messages that come unasked, or that change the copy's state, to their methods. Tags
// such as ClientList or TransferReply are in kCopyTags but not here, because Request waits for
// them by name. A new message of this kind needs an entry in both places, or it is not acted on.
const std::map<std::string, StrictCopy::Handler>& StrictCopy::Handlers()
{
    static const std::map<std::string, Handler> handlers = {
        {QVTag::Poll, &StrictCopy::OnPoll},
        {QVTag::SessionReply, &StrictCopy::OnSessionReply},
        {QVTag::Warning, &StrictCopy::OnWarning},
        {QVTag::DuplicateIdRefusal, &StrictCopy::OnDuplicateId},
        {QVTag::ClosingNotice, &StrictCopy::OnClosingNotice},
        {QVTag::TeacherGranted, &StrictCopy::OnTeacherGranted},
        {QVTag::TeacherRefused, &StrictCopy::OnTeacherRefused},
        {QVTag::FreezeNotice, &StrictCopy::OnFreezeNotice},
        {QVTag::Notice, &StrictCopy::OnNotice},
        {QVTag::StreamsComing, &StrictCopy::OnStreamsComing},
        {QVTag::FileRequest, &StrictCopy::OnFileRequest},
        {QVTag::FileRequestRejected, &StrictCopy::OnFileRequestRejected},
    };
    return handlers;
}

// Takes effect with the next start message, which is where the id is read.
void StrictCopy::SetMachineId(const std::string& machineId)
{
    std::lock_guard<std::recursive_mutex> session(m_Session);
    m_MachineId = machineId;
}

// Guarded by the view lock, since ClientId reads it there. The next SessionReply with an argument
// overwrites it.
void StrictCopy::SetClientId(int clientId)
{
    std::lock_guard<std::mutex> view(m_ViewMutex);
    m_ClientId = clientId;
}

// True says only that the message went out; the server's answer is met later by HandleNext. The
// protocol version appears twice, as the copy's own and as the last argument.
bool StrictCopy::SendStart()
{
    std::lock_guard<std::recursive_mutex> session(m_Session);
    return Send(QVTag::SessionStart, {kVersion, kFeature, OrNoId(m_Uid), QVProtocol::kProtocolVersionText,
                                      kClientNumber, OrNoId(m_MachineId), kComputerName, kUserName,
                                      std::to_string(ClientId()), QVProtocol::kProtocolVersionText});
}

// Returns the id the server gave, or 0 when it refused, stayed silent or replied without an id.
// The session is held throughout, so the background thread cannot take the answer in between;
// HandleNext can lock it again because the lock is recursive.
int StrictCopy::Join(int timeoutMs)
{
    std::lock_guard<std::recursive_mutex> session(m_Session);
    // Only messages recorded from this index on count, so the reply to an earlier Join is not
    // taken for this one's. With 5 messages handled before, the search starts at index 5.
    const size_t before = Handled().size();
    if (!SendStart())
        return 0;
    // A refusal or closing notice also ends the wait, so a rejected copy need not sit out the
    // timeout.
    auto answered = [&] {
        const std::vector<Datagram> handled = Handled();
        for (size_t i = before; i < handled.size(); ++i)
        {
            const std::string tag = handled[i].Tag();
            if (tag == QVTag::SessionReply || tag == QVTag::DuplicateIdRefusal || tag == QVTag::ClosingNotice)
                return true;
        }
        return false;
    };
    if (!HandleUntil(answered, timeoutMs))
        return 0;
    const std::vector<Datagram> handled = Handled();
    // OnSessionReply has already stored the id by now. A reply without arguments is passed over,
    // as it stands for a refusal and leaves the old id in place.
    for (size_t i = before; i < handled.size(); ++i)
        if (handled[i].Tag() == QVTag::SessionReply && !handled[i].Args().empty())
            return ClientId();
    return 0;
}

// Sends the message and nothing more: the teacher role and other stored results stay as they were.
bool StrictCopy::Exit()
{
    return Send(QVTag::Exit, {kVersion});
}

// The message is recorded before its handler runs, and also when it has none. Another thread that
// reads Handled can therefore see a message shortly before its effect shows in the getters.
bool StrictCopy::HandleNext(int timeoutMs, Datagram* taken)
{
    std::lock_guard<std::recursive_mutex> session(m_Session);
    Datagram message;
    if (!NextMessage(message, timeoutMs))
        return false;
    {
        // Held for this block only: the handlers take the same lock, which is not recursive, and
        // would block forever if it were still held.
        std::lock_guard<std::mutex> view(m_ViewMutex);
        m_Handled.push_back(message);
    }
    const auto handler = Handlers().find(message.Tag());
    // Replies nobody waits for any longer are dropped here, as the copy drops them.
    if (handler != Handlers().end())
        (this->*handler->second)(message.Args());
    // Moved out last, because the handler above still reads the message.
    if (taken)
        *taken = std::move(message);
    return true;
}

// done is asked before any message is taken and again after each one, so a condition already met
// returns at once and the last message still counts. A handler that runs a file transfer can carry
// the call past its deadline. The session is not held between messages unless the caller holds it.
bool StrictCopy::HandleUntil(const std::function<bool()>& done, int timeoutMs)
{
    // One fixed deadline for the whole loop, so a stream of unrelated messages cannot extend it.
    const long long deadline = SteadyMilliseconds() + timeoutMs;
    for (;;)
    {
        if (done())
            return true;
        if (MillisecondsUntil(deadline) == 0)
            return false;
        HandleNext(MillisecondsUntil(deadline));
    }
}

// Uses the reply to a ping as a mark, then handles what was put aside while waiting for it, until
// nothing is left there. False means that the reply did not come, and the messages put aside are
// then left unhandled by this call.
bool StrictCopy::Settle(int timeoutMs)
{
    std::lock_guard<std::recursive_mutex> session(m_Session);
    if (Request(QVTag::Ping, {}, QVTag::Ping, timeoutMs).empty())
        return false;
    while (!PutAside().empty())
        HandleNext(0);
    return true;
}

// A second call while the thread runs does nothing.
void StrictCopy::StartHandling()
{
    if (m_Handler.joinable())
        return;
    // Cleared before the thread starts; left set by an earlier StopHandling, it would end the new
    // thread at once.
    m_StopHandling = false;
    m_Handler = std::thread([this] {
        while (!m_StopHandling)
        {
            // The look at the socket is made without the session, so that a request
            // of the test gets its turn at once.
            if (!HasPending(kBackgroundTurnMs))
                continue;
            // No waiting here: a request may have taken the pending message since the look above,
            // and waiting with the session held would keep the test's next request out.
            HandleNext(0);
        }
    });
}

// Waits for the message in hand to finish, which may be a whole file transfer. The calling thread
// must not hold m_Session, or it would wait for a thread that itself waits for that lock.
void StrictCopy::StopHandling()
{
    m_StopHandling = true;
    if (m_Handler.joinable())
        m_Handler.join();
}

// Sends and waits under one hold of the session, so the background thread cannot take the reply
// away. The result starts with the reply's tag, so even a reply without arguments is not empty;
// empty means not sent or not answered in time.
Strings StrictCopy::Request(const std::string& tag, const Strings& arguments, const std::string& replyTag,
                            int timeoutMs)
{
    std::lock_guard<std::recursive_mutex> session(m_Session);
    Datagram reply;
    if (!Send(tag, arguments) || !WaitForReply(replyTag, reply, timeoutMs))
        return {};
    return reply.Strings();
}

// A lost datagram costs one attempt; a silent server costs at most kPingTries waits of kPingWaitMs
// each.
bool StrictCopy::Ping()
{
    for (int attempt = 0; attempt < kPingTries; ++attempt)
        if (!Request(QVTag::Ping, {}, QVTag::Ping, kPingWaitMs).empty())
            return true;
    return false;
}

// The decision comes later as a message of its own, so IsTeacher does not change here.
bool StrictCopy::RequestTeacherRole(const std::string& digest)
{
    return Send(QVTag::TakeTeacherRole, {digest});
}

// Counts the grants and refusals seen so far and waits for either count to rise: after one earlier
// grant it waits for a second. Without an answer in time it returns the role held before the call.
bool StrictCopy::BecomeTeacher(const std::string& digest, int timeoutMs)
{
    std::lock_guard<std::recursive_mutex> session(m_Session);
    const size_t granted = CountHandled(QVTag::TeacherGranted);
    const size_t refused = CountHandled(QVTag::TeacherRefused);
    if (!RequestTeacherRole(digest))
        return false;
    HandleUntil(
        [&] { return CountHandled(QVTag::TeacherGranted) > granted || CountHandled(QVTag::TeacherRefused) > refused; },
        timeoutMs);
    return IsTeacher();
}

// The role is given up here only once the server has agreed; a refusal or a missing reply leaves
// it in place.
bool StrictCopy::ReleaseTeacherRole()
{
    const bool released = FirstIsNonZero(Request(QVTag::ReleaseTeacherRole, {}, QVTag::ReleaseTeacherReply));
    if (released)
    {
        std::lock_guard<std::mutex> view(m_ViewMutex);
        m_Teacher = false;
    }
    return released;
}

// Cuts the reply into records of kClientListRecordFields fields each and appends them to records,
// which is not cleared first. A bare tag is a valid empty list and gives 0 with nothing appended.
int StrictCopy::ListClients(bool students, bool teachers, std::vector<std::vector<std::string>>& records)
{
    const Strings reply = Request(QVTag::ListClients, {Flag(students), Flag(teachers)}, QVTag::ClientList);
    if (reply.empty())
        return PROTOCOL_NOT_SENT;
    // The tag at index 0 is no field, which is also why the records start at index 1.
    const size_t fields = reply.size() - 1;
    // A refusal is a single field with a set value, so it shows up as a length that makes no whole
    // record. Other odd lengths count as a failed request.
    if (fields % QVProtocol::kClientListRecordFields != 0)
        return fields == 1 && reply[1] == QVProtocol::kClientListRefused ? PROTOCOL_REQUEST_NOT_ACCEPTED
                                                                         : PROTOCOL_NOT_SENT;
    for (size_t at = 1; at < reply.size(); at += QVProtocol::kClientListRecordFields)
        records.emplace_back(reply.begin() + static_cast<long>(at),
                             reply.begin() + static_cast<long>(at + QVProtocol::kClientListRecordFields));
    return 0;
}

// For client 12 and the text "Wait" the arguments are "12", "1", "Wait"; an empty text is left out
// altogether. This concerns another client: IsFrozen tells whether this copy was frozen itself.
bool StrictCopy::Freeze(int clientId, const std::string& text)
{
    Strings arguments = {std::to_string(clientId), "1"};
    if (!text.empty())
        arguments.push_back(text);
    return FirstIsNonZero(Request(QVTag::StudentRequest, arguments, QVTag::StudentRequestReply));
}

// The same request as Freeze, with "0" in place of "1" and no text.
bool StrictCopy::Unfreeze(int clientId)
{
    return FirstIsNonZero(Request(QVTag::StudentRequest, {std::to_string(clientId), "0"}, QVTag::StudentRequestReply));
}

// An empty list sends nothing and gives false. True means sent, as no reply is waited for.
bool StrictCopy::Notify(const std::vector<int>& clientIds)
{
    Strings arguments;
    for (int id : clientIds)
        arguments.push_back(std::to_string(id));
    return !arguments.empty() && Send(QVTag::NotifyClients, arguments);
}

// An empty name is sent as kNoScoreName, so the argument is never blank.
bool StrictCopy::SendScoreName(const std::string& name)
{
    return Send(QVTag::ScoreName, {name.empty() ? std::string(QVProtocol::kNoScoreName) : name});
}

// Announces the files, waits for consent and then sends the contents over a new TCP link. The
// session is held to the end; OnFileRequest calls this from inside a handler, which works because
// the lock is recursive.
int StrictCopy::SendFiles(const std::vector<int>& clientIds, const std::vector<StrictStream>& files,
                          const std::string& value, bool requested)
{
    std::lock_guard<std::recursive_mutex> session(m_Session);
    // Both lists are preceded by their count. Clients 3 and 5, value "v" and files a and b that
    // were not requested give "2", "3", "5", "v", "2", "a", "b", "0".
    Strings arguments = {std::to_string(clientIds.size())};
    for (int id : clientIds)
        arguments.push_back(std::to_string(id));
    arguments.push_back(value);
    arguments.push_back(std::to_string(files.size()));
    for (const StrictStream& file : files)
        arguments.push_back(file.name);
    arguments.push_back(Flag(requested));
    const Strings reply = Request(QVTag::SendFiles, arguments, QVTag::TransferReply);
    // Silence and refusal are told apart: no reply gives PROTOCOL_REQUEST_NOT_ACCEPTED, a reply of
    // zero PROTOCOL_NOT_SENT.
    if (reply.empty())
        return PROTOCOL_REQUEST_NOT_ACCEPTED;
    if (!FirstIsNonZero(reply))
        return PROTOCOL_NOT_SENT;
    std::unique_ptr<RawTcpStream> link = ConnectStreamLink();
    if (!link)
        return PROTOCOL_NOT_SENT;
    // A frame carries no name, so the payloads must go in the order in which the names were
    // announced.
    for (const StrictStream& file : files)
    {
        // Delays every frame, the first included, as if the file were being read; the session
        // stays held meanwhile.
        if (m_ReadingMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_ReadingMs));
        if (!link->SendFrame(file.payload))
            return PROTOCOL_NOT_SENT;
    }
    // The bytes were handed to the socket; whether the recipients got them is not known here.
    return 0;
}

// An empty list fails without a datagram. For client 4 and value "v" the arguments are "1", "4",
// "v". A result of 0 means that the server took the request; the files come later through
// OnStreamsComing.
int StrictCopy::RequestFiles(const std::vector<int>& clientIds, const std::string& value)
{
    if (clientIds.empty())
        return PROTOCOL_NOT_SENT;
    Strings arguments = {std::to_string(clientIds.size())};
    for (int id : clientIds)
        arguments.push_back(std::to_string(id));
    arguments.push_back(value);
    const Strings reply = Request(QVTag::RequestFiles, arguments, QVTag::TransferReply);
    if (reply.empty())
        return PROTOCOL_REQUEST_NOT_ACCEPTED;
    return FirstIsNonZero(reply) ? 0 : PROTOCOL_NOT_SENT;
}

// count is 0 on failure and also when the reply carries no number, so the return value has to tell
// these apart.
int StrictCopy::StopRequestedFiles(long long& count)
{
    count = 0;
    const Strings reply = Request(QVTag::StopRequestedFiles, {}, QVTag::StopRequestedFilesReply);
    if (reply.empty())
        return PROTOCOL_NOT_SENT;
    count = reply.size() > 1 ? ProtocolNumber(reply[1]) : 0;
    return 0;
}

// Waits for a handler in progress. OnStreamsComing reads the value twice, and the lock keeps its
// answer and its action in agreement.
void StrictCopy::SetRecipient(bool recipient)
{
    std::lock_guard<std::recursive_mutex> session(m_Session);
    m_Recipient = recipient;
}

// Keeps a copy, so the caller's stream may go away. The session lock keeps OnFileRequest from
// having the offer replaced while it is being sent.
void StrictCopy::SetOffer(const StrictStream& file)
{
    std::lock_guard<std::recursive_mutex> session(m_Session);
    m_Offer = std::make_unique<StrictStream>(file);
}

void StrictCopy::ClearOffer()
{
    std::lock_guard<std::recursive_mutex> session(m_Session);
    m_Offer.reset();
}

// While this is off, polls are still taken and recorded, but get no answer.
void StrictCopy::SetAnswerPolls(bool answer)
{
    std::lock_guard<std::recursive_mutex> session(m_Session);
    m_AnswerPolls = answer;
}

void StrictCopy::SetReadingTime(int milliseconds)
{
    std::lock_guard<std::recursive_mutex> session(m_Session);
    m_ReadingMs = milliseconds;
}

// Takes the view lock alone, like the getters after it, so it returns at once even while another
// thread holds the session for a long transfer.
int StrictCopy::ClientId() const
{
    std::lock_guard<std::mutex> view(m_ViewMutex);
    return m_ClientId;
}

bool StrictCopy::IsTeacher() const
{
    std::lock_guard<std::mutex> view(m_ViewMutex);
    return m_Teacher;
}

bool StrictCopy::IsFrozen() const
{
    std::lock_guard<std::mutex> view(m_ViewMutex);
    return m_Frozen;
}

std::string StrictCopy::FreezeMessage() const
{
    std::lock_guard<std::mutex> view(m_ViewMutex);
    return m_FreezeMessage;
}

int StrictCopy::LastNotice() const
{
    std::lock_guard<std::mutex> view(m_ViewMutex);
    return m_LastNotice;
}

std::vector<std::string> StrictCopy::Warnings() const
{
    std::lock_guard<std::mutex> view(m_ViewMutex);
    return m_Warnings;
}

size_t StrictCopy::Notices() const
{
    std::lock_guard<std::mutex> view(m_ViewMutex);
    return m_Notices;
}

// A copy, payloads included, which later deliveries do not change.
std::vector<StrictDelivery> StrictCopy::Deliveries() const
{
    std::lock_guard<std::mutex> view(m_ViewMutex);
    return m_Deliveries;
}

std::vector<int> StrictCopy::Rejections() const
{
    std::lock_guard<std::mutex> view(m_ViewMutex);
    return m_Rejections;
}

// Messages are only ever appended, which is what lets Join use an earlier size as its starting
// index.
std::vector<Datagram> StrictCopy::Handled() const
{
    std::lock_guard<std::mutex> view(m_ViewMutex);
    return m_Handled;
}

size_t StrictCopy::CountHandled(const std::string& tag) const
{
    std::lock_guard<std::mutex> view(m_ViewMutex);
    return static_cast<size_t>(
        std::count_if(m_Handled.begin(), m_Handled.end(), [&](const Datagram& d) { return d.Tag() == tag; }));
}

void StrictCopy::OnPoll(const Strings&)
{
    if (m_AnswerPolls)
        Send(QVTag::PollAnswer, {kVersion, std::to_string(ClientId())});
}

// A reply without arguments counts as a refusal: the id stays and the notice is set. SetNotice
// takes the view lock itself, so it has to be called before the lock below.
void StrictCopy::OnSessionReply(const Strings& arguments)
{
    if (arguments.empty())
    {
        SetNotice(kNoticeReplyRefused);
        return;
    }
    std::lock_guard<std::mutex> view(m_ViewMutex);
    m_ClientId = static_cast<int>(ProtocolNumber(arguments[0]));
}

void StrictCopy::OnWarning(const Strings& arguments)
{
    if (arguments.empty())
        return;
    std::lock_guard<std::mutex> view(m_ViewMutex);
    m_Warnings.push_back(arguments[0]);
}

void StrictCopy::OnDuplicateId(const Strings&)
{
    SetNotice(kNoticeDuplicateId);
}

void StrictCopy::OnClosingNotice(const Strings& arguments)
{
    SetNotice(NoticeOfReason(arguments));
}

void StrictCopy::OnTeacherGranted(const Strings&)
{
    std::lock_guard<std::mutex> view(m_ViewMutex);
    m_Teacher = true;
}

// Clears the role even if an earlier request had won it.
void StrictCopy::OnTeacherRefused(const Strings&)
{
    std::lock_guard<std::mutex> view(m_ViewMutex);
    m_Teacher = false;
}

// Needs two arguments but reads the first and the optional third. "1", "5", "Wait" freezes with
// that text; "0", "5" unfreezes and clears the old text.
void StrictCopy::OnFreezeNotice(const Strings& arguments)
{
    if (arguments.size() < 2)
        return;
    std::lock_guard<std::mutex> view(m_ViewMutex);
    m_Frozen = ProtocolNumber(arguments[0]) != 0;
    m_FreezeMessage = arguments.size() > 2 ? arguments[2] : std::string();
}

void StrictCopy::OnNotice(const Strings&)
{
    std::lock_guard<std::mutex> view(m_ViewMutex);
    ++m_Notices;
}

// The arguments are sender, value, count, the names and last the requested flag. With "4", "v",
// "2", "a", "b", "1" the names stand at 3 and 4 and the flag at 3 + 2 = 5, so six arguments are
// the least that count allows.
void StrictCopy::OnStreamsComing(const Strings& arguments)
{
    if (arguments.size() < kStreamsComingHead + 1)
        return;
    const long long count = ProtocolNumber(arguments[2]);
    // An announcement with fewer names than it counts is not read.
    if (count < 0 || arguments.size() < kStreamsComingHead + static_cast<size_t>(count) + 1)
        return;
    StrictDelivery delivery;
    delivery.senderId = static_cast<int>(ProtocolNumber(arguments[0]));
    delivery.value = arguments[1];
    delivery.requested = ProtocolNumber(arguments[kStreamsComingHead + static_cast<size_t>(count)]) != 0;
    // The server gets an answer either way, "0" from a copy that does not want the files, and it
    // goes out before the link is opened.
    Send(QVTag::StreamsReady, {Flag(m_Recipient)});
    if (!m_Recipient)
        return;
    std::unique_ptr<RawTcpStream> link = ConnectStreamLink();
    if (!link)
        return;
    // One bad or late frame makes the whole transfer a failure, but the loop reads on for the
    // remaining frames as long as the link stays open.
    bool all = true;
    for (long long i = 0; i < count; ++i)
    {
        StrictStream stream{arguments[kStreamsComingHead + static_cast<size_t>(i)], std::string()};
        if (!link->ReceiveFrame(stream.payload, kFrameWaitMs))
        {
            // A link the server closed early ends the transfer without a receipt.
            if (link->WaitForClose(0))
                return;
            all = false;
        }
        delivery.streams.push_back(std::move(stream));
    }
    link->Close();
    // A failed transfer is reported as well, with "0" first. A count of zero passes the loop
    // untouched and is confirmed as complete.
    Send(QVTag::StreamReceipt, {Flag(all), std::to_string(count)});
    if (!all)
        return;
    // Locked only now, so the getters are not held up during the transfer. Incomplete deliveries
    // never reach the list.
    std::lock_guard<std::mutex> view(m_ViewMutex);
    m_Deliveries.push_back(std::move(delivery));
}

// Says first whether a file will come, then sends it to the client named in the request, handing
// back the request's value and marking the files as requested. Without an offer the answer is "0"
// and nothing follows.
void StrictCopy::OnFileRequest(const Strings& arguments)
{
    if (arguments.size() < 2)
        return;
    const bool sending = m_Offer != nullptr;
    Send(QVTag::FileRequestAnswer, {Flag(sending)});
    if (sending)
        SendFiles({static_cast<int>(ProtocolNumber(arguments[0]))}, {*m_Offer}, arguments[1], true);
}

void StrictCopy::OnFileRequestRejected(const Strings& arguments)
{
    if (arguments.empty())
        return;
    std::lock_guard<std::mutex> view(m_ViewMutex);
    m_Rejections.push_back(static_cast<int>(ProtocolNumber(arguments[0])));
}

// Keeps the latest code only. It takes the view lock itself, so a caller must not hold that lock.
void StrictCopy::SetNotice(int code)
{
    std::lock_guard<std::mutex> view(m_ViewMutex);
    m_LastNotice = code;
}

// The stream link has the same address and port number as the server's datagram socket. It leaves
// from this copy's own address, so the server sees both coming from one peer. Null when the
// connection fails.
std::unique_ptr<RawTcpStream> StrictCopy::ConnectStreamLink() const
{
    return RawTcpStream::Connect(Server().ip, Server().port, Ip());
}

} // namespace TestSupport
