// The classroom file streams of a program copy: sending files through the
// server, receiving the streams it relays, answering and making file requests.
// The bytes travel over the stream link, one framed message per file.
#include "Protocol/QuorvisClient.h"

#include "Gui/GuiServices/DiskFolder.h"
#include "Gui/GuiServices/TemporaryDiskObjects.h"
#include "Platform/PlatformFileSystem.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVFileRequestReply.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QuorvisClientSocket.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/Network/KNException.h"
#include "Utils/Network/SimpleTCPSocket.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/ScopedLock.h"

namespace {

constexpr int kTransferReplySeconds = 5;
// Why an accepted file request sent nothing.
const wchar_t kNoFileChosen[] = L"No file was chosen to send.";
// Fresh names tried for one received file before giving up.
constexpr int kMaxReceivedNameTries = 16;

Error ProtocolError(int32_t code)
{
    return Error(kProtocolErrorCategory, code);
}

SimpleTCPSocket* StreamSocketOf(const QuorvisClientBase& client)
{
    QuorvisClientSocket* socket = client.GetClientSocket();
    return socket ? socket->GetStreamSocket() : nullptr;
}

// Connects the stream socket (made afresh when closed) to the server's address
// and port. On failure the socket is closed and the error's detail names the
// server and the system's reason, for the caller to show.
Error ConnectStreamLink(const QuorvisClientBase& client, SimpleTCPSocket& stream)
{
    const std::string host = client.GetServerHost();
    const int port = client.GetServerPort();
    try
    {
        KNIPAddr server(host.c_str(), port);
        if (!stream.IsOpen())
            stream.Create();
        stream.Connect(server, QVProtocol::kStreamConnectSeconds);
        return kNoError;
    }
    catch (const KNException& e)
    {
        stream.Close();
        Error failed = ProtocolError(PROTOCOL_NOT_SENT);
        failed.SetDetail(FromUTF8("Could not open the stream link to " + host + ":" + std::to_string(port) + ": " +
                                  e.GetSystemText()));
        return failed;
    }
}

// A sender's file name is shown or offered only as a base name, never as a path.
Kel::String BaseNameOf(const Kel::String& name)
{
    const std::wstring text(name.c_str(), name.GetLength());
    const size_t separator = text.find_last_of(L"/\\");
    const std::wstring base = separator == std::wstring::npos ? text : text.substr(separator + 1);
    if (base == L"." || base == L"..")
        return Kel::String();
    return Kel::String(base);
}

// Writes the bytes to a new file of our own naming in the private temporary
// folder, created exclusively. False (and nothing left) on any failure.
bool WriteReceivedFile(const DiskFolder& folder, const std::vector<unsigned char>& bytes, DiskFile& file)
{
    for (int attempt = 0; attempt < kMaxReceivedNameTries; ++attempt)
    {
        DiskFile candidate = DiskFile::MakeUnique(folder, Kel::String(), Kel::String(), true);
        const AnsiString path = candidate.GetFileSystemPathUTF8();
        if (!candidate.IsSet() || !Platform::CreateFileExclusively(std::string(path.c_str(), path.GetLength())))
            continue;
        if (candidate.WriteBytes(bytes.data(), static_cast<unsigned>(bytes.size())))
        {
            file = candidate;
            return true;
        }
        candidate.Delete();
        return false;
    }
    return false;
}

// Received files not yet handed to a callback: deleted from disk when the
// holder goes, so a failed or refused transfer leaves nothing behind.
class ReceivedFiles
{
public:
    ~ReceivedFiles()
    {
        TemporaryDiskObjects doomed;
        doomed.m_Files = m_Files;
    }
    void Add(const DiskFile& file) { m_Files.push_back(file); }
    size_t Count() const { return m_Files.size(); }
    const DiskFile& At(size_t i) const { return m_Files[i]; }
    // A callback kept the file: it is no longer ours to delete.
    void Release(size_t i) { m_Files[i] = DiskFile(); }

private:
    std::vector<DiskFile> m_Files;
};

} // namespace

Error QuorvisClient::SendFileStreams(const std::vector<int32_t>& clientIds, const QVFileStreamList& streams,
                                     int32_t value, bool requested)
{
    std::vector<std::string> arguments;
    arguments.push_back(std::to_string(clientIds.size()));
    for (int32_t id : clientIds)
        arguments.push_back(std::to_string(id));
    arguments.push_back(std::to_string(value));
    arguments.push_back(std::to_string(streams.size()));
    for (const QVFileStream& stream : streams)
        arguments.push_back(ToUTF8(stream.GetName()));
    arguments.push_back(QVProtocol::Flag(requested));

    std::vector<std::string> reply;
    const Error sent = SendRequest(QVTag::SendFiles, arguments, QVTag::TransferReply, reply, kTransferReplySeconds);
    if (sent.IsError())
        return ProtocolError(sent.GetCode() == PROTOCOL_NO_EXPECTED_REPLY ? PROTOCOL_REQUEST_NOT_ACCEPTED
                                                                          : PROTOCOL_NOT_SENT);
    const bool accepted = !reply.empty() && ProtocolNumber(reply[0]) != 0;
    EnsureStreamSocket();
    SimpleTCPSocket* link = StreamSocketOf(*this);
    if (!accepted || !link)
        return ProtocolError(PROTOCOL_NOT_SENT);
    const Error connected = ConnectStreamLink(*this, *link);
    if (connected.IsError())
        return connected;
    try
    {
        for (const QVFileStream& stream : streams)
        {
            // A file gone or unreadable since it was listed goes as an empty payload.
            std::vector<unsigned char> buffer;
            if (!ReadFileIntoBuffer(stream.GetFile(), buffer))
                buffer.clear();
            link->SendFramedMessage(buffer);
        }
    }
    catch (const KNException&)
    {
        link->Close();
        throw;
    }
    link->Close();
    return kNoError;
}

Error QuorvisClient::SendFilesToClients(const std::vector<int32_t>& clientIds, const DiskFileList& files, int32_t value)
{
    QVFileStreamList streams;
    for (const DiskFile& file : files)
        AddFileStream(streams, file, Kel::String());
    return SendFileStreams(clientIds, streams, value, false);
}

Error QuorvisClient::SendFileToClients(const std::vector<int32_t>& clientIds, const DiskFile& file, int32_t value,
                                       const Kel::String& displayName)
{
    QVFileStreamList streams;
    streams.emplace_back(file, displayName);
    return SendFileStreams(clientIds, streams, value, false);
}

Error QuorvisClient::SendRequestedFile(int32_t requesterId, const DiskFile& file, int32_t value,
                                       const Kel::String& displayName)
{
    QVFileStreamList streams;
    streams.emplace_back(file, displayName);
    return SendFileStreams({requesterId}, streams, value, true);
}

Error QuorvisClient::RequestFilesFromClients(const std::vector<int32_t>& clientIds, int32_t value)
{
    if (clientIds.empty())
        return ProtocolError(PROTOCOL_NOT_SENT);
    std::vector<std::string> arguments{std::to_string(clientIds.size())};
    for (int32_t id : clientIds)
        arguments.push_back(std::to_string(id));
    arguments.push_back(std::to_string(value));
    std::vector<std::string> reply;
    const Error sent = SendRequest(QVTag::RequestFiles, arguments, QVTag::TransferReply, reply, kTransferReplySeconds);
    if (sent.GetCode() == PROTOCOL_NO_EXPECTED_REPLY)
        return ProtocolError(PROTOCOL_REQUEST_NOT_ACCEPTED);
    if (!sent.IsError() && !reply.empty() && ProtocolNumber(reply[0]) != 0)
        return kNoError;
    return ProtocolError(PROTOCOL_NOT_SENT);
}

Error QuorvisClient::StopRequestedFiles(unsigned long& count)
{
    count = 0;
    std::vector<std::string> reply;
    const Error sent =
        SendRequest(QVTag::StopRequestedFiles, {}, QVTag::StopRequestedFilesReply, reply, kTransferReplySeconds);
    if (sent.IsError())
        return ProtocolError(PROTOCOL_NOT_SENT);
    count = reply.empty() ? 0 : static_cast<unsigned long>(ProtocolNumber(reply[0]));
    return kNoError;
}

Error QuorvisClient::ReceiveFileStreams(int32_t senderId, const std::vector<Kel::String>& names, int32_t value,
                                        bool requested)
{
    // A stream socket that cannot be made raises KNException to the owner.
    EnsureStreamSocket();
    SimpleTCPSocket* link = StreamSocketOf(*this);
    const bool ready = link != nullptr;
    SendMessage(QVTag::StreamsReady, {QVProtocol::Flag(ready)});
    if (!ready)
        return kNoError;
    const Error connected = ConnectStreamLink(*this, *link);
    if (connected.IsError())
        return connected;

    ReceivedFiles files;
    bool allReceived = true;
    try
    {
        for (size_t i = 0; i < names.size() && allReceived; ++i)
        {
            std::vector<unsigned char> payload;
            const int length = link->ReceiveFramedMessage(payload, QVProtocol::kStreamFrameSeconds);
            bool folderExists = false;
            const DiskFolder folder = DiskFolder::GetTemporaryFolder(folderExists);
            ScopedLock lock(m_CallbackMutex);
            DiskFile file;
            // After a failed frame the rest of the transfer is refused anyway.
            if (length >= 0 && folderExists && !m_Callbacks.empty() && WriteReceivedFile(folder, payload, file))
                files.Add(file);
            else
                allReceived = false;
        }
    }
    catch (const KNException&)
    {
        link->Close();
        throw;
    }
    link->Close();
    SendMessage(QVTag::StreamReceipt, {QVProtocol::Flag(allReceived), std::to_string(names.size())});
    if (!allReceived)
        return kNoError;

    for (size_t i = 0; i < files.Count(); ++i)
    {
        // A callback may remove itself: the list is copied for every stream.
        const Kel::String name = BaseNameOf(names[i]);
        bool kept = false;
        for (QuorvisClientCallback* callback : GetCallbacks())
        {
            const bool keeps = requested ? callback->OnRequestedFileReceived(files.At(i), name, senderId, value)
                                         : callback->OnFileReceived(files.At(i), name, senderId, value);
            kept = keeps || kept;
        }
        if (kept)
            files.Release(i);
    }
    return kNoError;
}

void QuorvisClient::HandleFileRequest(int32_t requesterId, int32_t value)
{
    ScopedLock lock(m_CallbackMutex);
    QVFileRequestReply reply;
    bool accept = false;
    for (QuorvisClientCallback* callback : m_Callbacks)
        accept = callback->OnFileRequested(requesterId, value, reply) || accept;
    // The acceptance goes at once: the file may still be chosen, and the server waits
    // only seconds for the answer but longer for the stream.
    const bool sending = accept && (reply.GetFile() || reply.HasChooser());
    SendMessage(QVTag::FileRequestAnswer, {QVProtocol::Flag(sending)});
    if (!sending)
        return;
    if (!reply.GetFile())
        reply.Choose();
    DiskFile* file = reply.GetFile();
    // A file made only for this answer goes once the request is handled, also
    // when the transfer fails.
    TemporaryDiskObjects madeForAnswer;
    if (file && reply.GetDeleteAfterSending())
        madeForAnswer.m_Files.push_back(*file);
    const Error result = file ? SendRequestedFile(requesterId, *file, value, reply.GetName())
                              : Error(kProtocolErrorCategory, PROTOCOL_NOT_SENT, Kel::String(), kNoFileChosen);
    for (QuorvisClientCallback* callback : m_Callbacks)
        callback->OnFileRequestAnswered(requesterId, result);
}
