#pragma once

// A sender's file streams coming in over the stream link, for a send-files
// request: it waits for its turn (the sender's answer is held meanwhile), then
// the connection from the sender's address, then one frame per announced file,
// each written to a file of the relay folder as it arrives. A connection whose
// first bytes are not a frame is not the sender's: it is closed and the wait for
// the sender goes on; so is one that shows nothing by its deadline while another
// connection from the address waits.

#include "Projects/Quorvis/Server/QuorvisRelayTransfer.h"
#include "Utils/Network/FrameParser.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class QuorvisRelayFolder;

class QuorvisRelayUpload : public QuorvisRelayTransfer
{
public:
    // What the request asked for.
    struct Request
    {
        int senderId = 0;
        std::vector<int> targets;
        int value = 0;
        std::vector<std::string> names;
        bool answerToRequest = false;
        QuorvisSendLog log;
    };

    // Waits for its turn until holdUntilMs; the streams go into the folder.
    QuorvisRelayUpload(Quorvis& server, const KNIPAddr& sender, Request request,
                       std::shared_ptr<QuorvisRelayFolder> folder, uint64_t holdUntilMs);
    ~QuorvisRelayUpload() override;

    const Request& GetRequest() const { return m_Request; }
    // Its turn came and the sender was told "1": the sender's connection is awaited
    // from nowMs on.
    void Start(uint64_t nowMs);
    // Its turn did not come in time, and the sender was told "0".
    void Refuse();
    bool WasRefused() const { return m_Refused; }
    // Once finished: the files of the streams that arrived, the names they were
    // announced with, their digests (checked on arrival), and the folder that holds them.
    const std::vector<std::string>& GetFiles() const { return m_Files; }
    const std::vector<std::vector<unsigned char>>& GetDigests() const { return m_Digests; }
    const std::vector<std::string>& GetFileNames() const { return m_FileNames; }
    const std::shared_ptr<QuorvisRelayFolder>& GetFolder() const { return m_Folder; }

    int GetSenderId() const override { return m_Request.senderId; }
    const QuorvisSendLog* GetSendLog() const override { return &m_Request.log; }
    bool AwaitsConnection() const override;
    void TakeConnection(OwnedDescriptor connection, uint64_t nowMs) override;
    bool KeepsSpareConnection(uint32_t address) const override;
    void KeepSpareConnection(OwnedDescriptor connection) override;
    bool NeedsListener() const override;
    short GetEvents() const override;
    void OnReady(short revents, uint64_t nowMs) override;
    void OnDeadline(uint64_t nowMs) override;

private:
    void BeginStream(uint64_t nowMs);
    // Takes bytes read from the connection.
    void Take(const unsigned char* bytes, size_t count, uint64_t nowMs);
    void KeepPayload(const unsigned char* bytes, size_t count);
    void StreamCame(uint64_t nowMs);
    // Logs the stream under way as failed; the link is out of step, so the upload ends.
    void StreamFailed();
    // The connection was not the sender's: closed, and a spare one or the next one
    // to come takes its place.
    void NotTheSender(uint64_t nowMs);
    void CloseSpareConnections();
    // Ends the upload with what arrived.
    void Conclude();
    std::string StreamText() const;

    Request m_Request;
    std::shared_ptr<QuorvisRelayFolder> m_Folder;
    std::vector<std::string> m_Files;
    std::vector<std::string> m_FileNames;
    std::vector<std::vector<unsigned char>> m_Digests;
    uint64_t m_LinkDeadline = 0;
    bool m_Refused = false;
    // Connections from the sender's address that came while the one taken had not
    // yet shown a frame's first bytes.
    std::deque<OwnedDescriptor> m_Spare;
    // The connection taken sent the start of a frame.
    bool m_Proven = false;
    // The stream under way (1-based), when it began, its parser and its file. Its
    // time grows with the payload that has come, not with the length it announced.
    size_t m_Stream = 0;
    uint64_t m_StreamStart = 0;
    FrameParser m_Parser;
    uint64_t m_PayloadTaken = 0;
    OwnedDescriptor m_StreamFile;
    std::string m_StreamPath;
    bool m_StreamKept = true;
    std::vector<unsigned char> m_Block;
};
