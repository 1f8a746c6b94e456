#include "Projects/Quorvis/Server/QuorvisClassroomRelay.h"

#include "Projects/Quorvis/Server/Quorvis.h"

#include "Gui/GuiServices/DiskFolder.h"
#include "Projects/Quorvis/Server/QuorvisStreamWaiter.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/Network/KNException.h"
#include "Utils/Network/SimpleTCPSocket.h"
#include "Utils/ScopedLock.h"
#include "Utils/StdStringFunctions.h"
#include "Utils/TextEncodings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const int kAnswerWaitSeconds = 5;
const FrameTimeLimit kStreamLimit = {Quorvis::kStreamFrameSeconds, Quorvis::kSlowestStreamBytesPerSecond};
const int kOfferAttempts = 2;
const long long kBytesPerKilobyte = 1024;
const char kRelayFolderPattern[] = "QuorvisRelay-XXXXXX";
const char kDefaultTemporaryRoot[] = "/tmp";

using QVProtocol::Flag;

std::string JoinIds(const std::vector<int>& ids)
{
    std::vector<std::string> texts;
    for (const int id : ids)
        texts.push_back(std::to_string(id));
    return Join(texts.begin(), texts.end(), std::string(", "));
}

std::string Outcome(bool accepted)
{
    return accepted ? "The server has accepted this request" : "The server has rejected this request";
}

// The relayed streams of one send-files request: files in a folder of their own,
// private to this user, created exclusively, and all removed when the relay ends.
class RelayFolder
{
public:
    RelayFolder()
    {
        bool exists = false;
        std::string root = ToUTF8(DiskFolder::GetTemporaryFolder(exists).GetPath());
        if (!exists || root.empty())
            root = kDefaultTemporaryRoot;
        std::string pattern = root + "/" + kRelayFolderPattern;
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()))
            m_Path = buffer.data();
    }
    ~RelayFolder()
    {
        for (const std::string& file : m_Files)
            ::unlink(file.c_str());
        if (!m_Path.empty())
            ::rmdir(m_Path.c_str());
    }
    RelayFolder(const RelayFolder&) = delete;
    RelayFolder& operator=(const RelayFolder&) = delete;

    // Writes the payload to a new file; its path, or empty when it could not be written.
    std::string Keep(const std::vector<unsigned char>& payload)
    {
        if (m_Path.empty())
            return std::string();
        const std::string path = m_Path + "/stream-" + std::to_string(m_Files.size() + 1);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0)
            return std::string();
        m_Files.push_back(path);
        size_t written = 0;
        while (written < payload.size())
        {
            const ssize_t count = ::write(fd, payload.data() + written, payload.size() - written);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            written += static_cast<size_t>(count);
        }
        const bool closed = ::close(fd) == 0;
        return written == payload.size() && closed ? path : std::string();
    }

private:
    std::string m_Path;
    std::vector<std::string> m_Files;
};

// The whole file; empty when it cannot be read.
std::vector<unsigned char> ReadWholeFile(const std::string& path)
{
    std::vector<unsigned char> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    unsigned char piece[SimpleTCPSocket::kMaxPiece];
    size_t count = 0;
    while ((count = std::fread(piece, 1, sizeof(piece), file)) > 0)
        bytes.insert(bytes.end(), piece, piece + count);
    if (std::ferror(file))
        bytes.clear();
    std::fclose(file);
    return bytes;
}
} // namespace

void QuorvisClassroomRelay::HandleSendFiles(const KNIPAddr& sender, const std::vector<std::string>& arguments)
{
    QVClientInfo* const entry = m_Clients.FindByAddress(sender);
    if (!entry)
        return;
    const int senderId = entry->m_ClientId;
    const bool isTeacher = entry->m_IsTeacher;

    const SendFilesRequest parsed = ParseSendFiles(arguments);
    std::vector<int> targets = parsed.targets;
    const int value = parsed.value;
    const std::vector<std::string>& names = parsed.names;
    const size_t fileCount = names.size();
    const bool answerToRequest = parsed.answerToRequest;

    // The flag counts only from the holder whose file request was just accepted;
    // its files then go to that requester alone.
    const bool answeringHolder = answerToRequest && m_AnsweringHolderId != 0 && senderId == m_AnsweringHolderId;
    const int requesterId = m_AnsweringRequesterId;
    if (answerToRequest && senderId == m_AnsweringHolderId)
        m_AnsweringHolderId = m_AnsweringRequesterId = 0;
    if (answeringHolder)
        targets.assign(1, requesterId);

    bool accepted = parsed.wellFormed && (isTeacher || answeringHolder);
    if (accepted)
        accepted = OpenListeningStreamLink();

    const std::string request =
        "Client with ID " + std::to_string(senderId) +
        " has informed the server that it wants to send a file stream to the following client ID(s): " +
        JoinIds(targets) + ". " + Outcome(accepted);
    // A refused request is logged as a repeatable one: a client cannot fill the log with them.
    if (accepted || m_Server.AdmitLogLine(QuorvisLogLimiter::TRANSFER_REFUSED, sender, Quorvis::kLogEvent))
    {
        m_Server.LogLine("Processing Send File To Clients message from teacher client", sender, Quorvis::kLogEvent);
        m_Server.LogLine(request, sender, Quorvis::kLogEvent);
    }
    m_Server.SendMessage(sender, QVTag::TransferReply, {Flag(accepted)});

    if (accepted && m_StreamLink.Get())
    {
        RelayFolder folder;
        std::vector<std::string> files;
        std::vector<std::string> relayedNames;
        if (AcceptStreamLinkPeer(sender))
        {
            const std::string of = " of " + std::to_string(fileCount);
            QuorvisStreamWaiter waiter(m_Server);
            for (size_t j = 1; j <= fileCount; ++j)
            {
                std::vector<unsigned char> payload;
                int length = -1;
                try
                {
                    if (SimpleTCPSocket* link = m_StreamLink.Get())
                        length = link->ReceiveFramedMessage(payload, kStreamLimit, &waiter);
                }
                catch (const KNException&)
                {
                    length = -1;
                }
                const std::string stream = std::to_string(j) + of;
                const std::string path = length > 0 ? folder.Keep(payload) : std::string();
                if (path.empty())
                {
                    m_Server.LogText("Server has failed to receive file stream " + stream + " from client with ID " +
                                         std::to_string(senderId),
                                     Quorvis::kLogEvent);
                    // A broken or late frame leaves the stream out of step: nothing after it
                    // can be read, and the link is closed.
                    if (length < 0)
                        break;
                    continue;
                }
                files.push_back(path);
                relayedNames.push_back(names[j - 1]);
                m_Server.LogText("Server has received file stream " + stream + ", " +
                                     std::to_string(static_cast<long long>(payload.size()) / kBytesPerKilobyte) +
                                     " kb in length from client with ID " + std::to_string(senderId),
                                 Quorvis::kLogEvent);
            }
        }
        CloseStreamLink();

        // An upload that brought nothing has nothing to offer.
        if (files.empty())
        {
            m_Server.LogText("No file stream arrived from client with ID " + std::to_string(senderId) +
                                 ": nothing relayed",
                             Quorvis::kLogEvent);
            targets.clear();
        }
        for (int targetId : targets)
        {
            if (m_Server.IsStopping())
                break;
            QVClientInfo* const target = m_Clients.FindById(targetId);
            if (!target)
                continue;
            m_Server.LogText("Relaying file(s) to client with ID " + std::to_string(targetId) + "...",
                             Quorvis::kLogEvent);
            // A copy: the waits inside may admit or drop clients.
            const QVClientInfo record(*target);
            SendFileStreams(senderId, record, files, value, relayedNames, answerToRequest);
        }
    }
    else if (accepted)
    {
        CloseStreamLink();
    }

    // The pending requests go on after a holder's answer; a forged flag moves nothing.
    if (answerToRequest && (answeringHolder || isTeacher))
        RequestFilesFromHolders();
}

void QuorvisClassroomRelay::SendFileStreams(int senderId, const QVClientInfo& target,
                                            const std::vector<std::string>& files, int value,
                                            const std::vector<std::string>& names, bool answerToRequest)
{
    const KNIPAddr& address = target.m_Address;
    if (!OpenListeningStreamLink())
        return;
    m_Server.LogLine("Informing client that we want to send it " + std::to_string(files.size()) + " file stream(s)...",
                     address, Quorvis::kLogEvent);
    // Only the streams that arrived are announced, with their names.
    std::vector<std::string> offer = {std::to_string(senderId), std::to_string(value), std::to_string(files.size())};
    offer.insert(offer.end(), names.begin(), names.end());
    offer.push_back(Flag(answerToRequest));

    for (int attempt = 1; attempt <= kOfferAttempts; ++attempt)
    {
        m_Server.SendMessage(address, QVTag::StreamsComing, offer);
        std::vector<std::string> answer;
        if (!m_Server.WaitForReply(QVTag::StreamsReady, address, kAnswerWaitSeconds, answer))
        {
            m_Server.LogLine(std::string("Client has failed to accept request to receive file stream(s)") +
                                 (attempt < kOfferAttempts ? ". Trying again..." : ""),
                             address, Quorvis::kLogEvent);
            continue;
        }
        m_Server.LogLine("Client has accepted request to receive file stream(s)", address, Quorvis::kLogEvent);
        if (!answer.empty() && ProtocolNumber(answer[0]) != 0 && m_StreamLink.Get() && AcceptStreamLinkPeer(address))
        {
            QuorvisStreamWaiter waiter(m_Server);
            try
            {
                for (const std::string& file : files)
                {
                    SimpleTCPSocket* link = m_StreamLink.Get();
                    if (!link)
                        break;
                    if (link->SendFramedMessage(ReadWholeFile(file), kStreamLimit, &waiter) < 0)
                    {
                        m_Server.LogLine("Stopped sending file streams: the client did not take them in time", address,
                                         Quorvis::kLogEvent);
                        break;
                    }
                }
            }
            catch (const KNException& e)
            {
                char text[64];
                std::snprintf(text, sizeof(text), "Error transferring file, error %d", e.GetErrorNumber());
                m_Server.LogLine(text, address, Quorvis::kLogEvent);
            }
        }
        break;
    }
    CloseStreamLink();
}

void QuorvisClassroomRelay::HandleStreamReceipt(const KNIPAddr& sender, const std::vector<std::string>& arguments)
{
    // Only a client is sent streams: a receipt from anyone else is no news.
    if (!m_Clients.FindByAddress(sender))
    {
        m_Server.LogLineLimited(QuorvisLogLimiter::STRANGER_REQUEST,
                                "Ignored a stream receipt from a sender that is no client", sender, Quorvis::kLogEvent);
        return;
    }
    if (arguments.size() == 2 && ProtocolNumber(arguments[0]) != 0)
        m_Server.LogLine("Client has confirmed receipt of " + std::to_string(ProtocolNumber(arguments[1])) +
                             " file stream(s)",
                         sender, Quorvis::kLogEvent);
    else
        m_Server.LogLineLimited(QuorvisLogLimiter::RECEIPT_FAILED, "Client has failed to receive file stream(s)",
                                sender, Quorvis::kLogEvent);
}

void QuorvisClassroomRelay::HandleRequestFiles(const KNIPAddr& sender, const std::vector<std::string>& arguments)
{
    QVClientInfo* const entry = m_Clients.FindByAddress(sender);
    const RequestFilesRequest parsed = ParseRequestFiles(arguments);
    if (!entry || !parsed.present)
        return;
    const int senderId = entry->m_ClientId;
    const std::vector<int32_t>& holders = parsed.holders;
    const bool accepted = parsed.wellFormed && entry->m_IsTeacher && !holders.empty();
    const std::string request =
        "Client with ID " + std::to_string(senderId) +
        " has informed the server that it wants to receive a file stream from the following client(s): " +
        JoinIds(holders) + ". " + Outcome(accepted);
    if (accepted || m_Server.AdmitLogLine(QuorvisLogLimiter::TRANSFER_REFUSED, sender, Quorvis::kLogEvent))
        m_Server.LogLine(request, sender, Quorvis::kLogEvent);
    m_Server.SendMessage(sender, QVTag::TransferReply, {Flag(accepted)});
    if (accepted)
    {
        AddFileRequests(senderId, parsed.value, holders);
        RequestFilesFromHolders();
    }
}

void QuorvisClassroomRelay::AddFileRequests(int requesterId, int value, const std::vector<int32_t>& holderIds)
{
    ScopedLock lock(m_FileRequestsMutex);
    m_FileRequests.Add(requesterId, value, holderIds);
}

bool QuorvisClassroomRelay::RequestFilesFromHolders()
{
    m_FileRequestsBusy = true;
    bool holderAccepted = false;
    while (!holderAccepted)
    {
        std::unique_ptr<GetFileRequest> request;
        {
            ScopedLock lock(m_FileRequestsMutex);
            request = m_FileRequests.TakeFirst();
        }
        if (!request)
            break;
        m_BusyRequesterId = request->m_RequesterId;
        bool answered = false;
        QVClientInfo* const holder = m_Clients.FindById(request->m_HolderId);
        if (holder)
        {
            const KNIPAddr address = holder->m_Address;
            m_Server.SendMessage(address, QVTag::FileRequest,
                                 {std::to_string(request->m_RequesterId), std::to_string(request->m_Value)});
            std::vector<std::string> answer;
            answered = m_Server.WaitForReply(QVTag::FileRequestAnswer, address, kAnswerWaitSeconds, answer);
            holderAccepted = answered && !answer.empty() && ProtocolNumber(answer[0]) != 0;
        }
        if (holderAccepted)
        {
            m_AnsweringHolderId = request->m_HolderId;
            m_AnsweringRequesterId = request->m_RequesterId;
        }
        const std::string outcome = holderAccepted ? " has accepted request to send a file to client ID "
                                    : answered     ? " has rejected request to send a file to client ID "
                                                   : " has failed to receive request to send a file to client ID ";
        QVClientInfo* const requester = m_Clients.FindById(request->m_RequesterId);
        if (requester)
        {
            const KNIPAddr address = requester->m_Address;
            m_Server.LogLine("Client ID " + std::to_string(request->m_HolderId) + outcome +
                                 std::to_string(request->m_RequesterId),
                             address, Quorvis::kLogEvent);
            if (!holderAccepted)
                m_Server.SendMessage(address, QVTag::FileRequestRejected, {std::to_string(request->m_HolderId)});
        }
    }
    m_FileRequestsBusy = false;
    return !m_FileRequests.IsEmpty();
}

void QuorvisClassroomRelay::HandleStopRequestedFiles(const KNIPAddr& sender)
{
    // Only the client whose requests they are stops them: a teacher, or one that
    // still has requests of its own pending. Anyone else stops nothing.
    const QVClientInfo* const entry = m_Clients.FindByAddress(sender);
    size_t count = 0;
    {
        ScopedLock lock(m_FileRequestsMutex);
        if (entry)
            count = m_FileRequests.RemoveRequester(entry->m_ClientId);
        if (entry && m_FileRequestsBusy && m_BusyRequesterId == entry->m_ClientId)
            ++count;
    }
    if (count == 0 && !(entry && entry->m_IsTeacher))
        m_Server.LogLineLimited(QuorvisLogLimiter::STRANGER_REQUEST,
                                "Refused to stop requested files: the sender has asked for none", sender,
                                Quorvis::kLogEvent);
    else
        m_Server.LogLine("Client has asked server to stop sending it requested files", sender, Quorvis::kLogEvent);
    m_Server.SendMessage(sender, QVTag::StopRequestedFilesReply, {std::to_string(count)});
}
