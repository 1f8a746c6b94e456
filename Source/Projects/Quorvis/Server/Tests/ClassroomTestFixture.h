#pragma once

// What the classroom tests against the real Quorvis program share: a teacher and
// its students spoken by raw UDP peers and raw TCP streams, the relay's uploads
// and offers. Every peer of a relay test sits on a loopback address of its own
// where the stream link must tell peers apart: it knows them by IPv4 address.
#include "Projects/Quorvis/Server/Tests/ProgramTestFixture.h"
#include "Protocol/QVServerAddress.h"
#include "TestSupport/StrictCopy.h"

#include <memory>
#include <string>

// How long a test waits for a relayed frame, and for a datagram that must not come.
inline constexpr int kFrameWaitMs = 10000;
inline constexpr int kSilenceWaitMs = 700;
// The log line of an offer that went unanswered.
inline constexpr char kOfferUnanswered[] = "Client has failed to accept request to receive file stream(s)";
// Transfers the server keeps open at once (its named cap).
inline constexpr int kMaxOpenTransfers = 32;

inline bool Silent(RawUdpPeer& peer, const std::string& tag)
{
    Datagram datagram;
    return !peer.ReceiveTag(tag, datagram, kSilenceWaitMs);
}

// A payload of the given size that differs from stream to stream.
inline std::string Payload(size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) & 0xFF);
    return bytes;
}

class ClassroomTest : public QuorvisProgramTest
{
protected:
    void StartServer(const std::string& digest = kDigest)
    {
        if (!digest.empty())
            m_Server.SetValue("Password", digest);
        QuorvisProgramTest::StartServer();
    }

    std::string JoinTeacher(RawUdpPeer& peer, const std::string& uid)
    {
        const std::string id = Join(peer, uid);
        EXPECT_EQ(Ask(peer, {QVTag::TakeTeacherRole, kDigest}, QVTag::TeacherGranted), Strings{QVTag::TeacherGranted});
        return id;
    }

    // Answers an offer with "ready", connects and reads the frames; the receipt goes back.
    Strings ReceiveRelay(RawUdpPeer& student, Strings& payloads, size_t frames)
    {
        Datagram offer;
        if (!student.ReceiveTag(QVTag::StreamsComing, offer, kFrameWaitMs))
            return {};
        student.Send({QVTag::StreamsReady, "1"}, m_Server.Endpoint());
        std::unique_ptr<RawTcpStream> link = RawTcpStream::Connect("127.0.0.1", m_Server.Port());
        EXPECT_TRUE(link);
        for (size_t i = 0; link && i < frames; ++i)
        {
            std::string payload;
            EXPECT_TRUE(link->ReceiveFrame(payload, kFrameWaitMs));
            payloads.push_back(payload);
        }
        student.Send({QVTag::StreamReceipt, "1", std::to_string(frames)}, m_Server.Endpoint());
        return offer.Strings();
    }

    QVServerAddress Address() const { return QVServerAddress("127.0.0.1", m_Server.Port()); }
};

class ClassroomRelayTest : public ClassroomTest
{
protected:
    // The teacher's send-files request of one stream per payload to the targets,
    // accepted, and its connection from the teacher's address with the frames sent.
    std::unique_ptr<RawTcpStream> Upload(RawUdpPeer& teacher, const Strings& targets, const Strings& payloads,
                                         const std::string& answerToRequest = "0")
    {
        Strings request = {QVTag::SendFiles, std::to_string(targets.size())};
        request.insert(request.end(), targets.begin(), targets.end());
        request.push_back("0");
        request.push_back(std::to_string(payloads.size()));
        for (size_t i = 0; i < payloads.size(); ++i)
            request.push_back("file" + std::to_string(i + 1));
        request.push_back(answerToRequest);
        EXPECT_EQ(Ask(teacher, request, QVTag::TransferReply), (Strings{QVTag::TransferReply, "1"}));
        std::unique_ptr<RawTcpStream> link = ConnectFrom(teacher);
        for (const std::string& payload : payloads)
            EXPECT_TRUE(link && link->SendFrame(payload));
        return link;
    }

    // A strict copy (a peer that reads as the protocol's copies do) on the address,
    // joined, and made teacher when asked.
    std::unique_ptr<TestSupport::StrictCopy> Copy(const std::string& ip, const std::string& uid, bool teacher = false)
    {
        std::unique_ptr<TestSupport::StrictCopy> copy(new TestSupport::StrictCopy(m_Server.Endpoint(), ip, uid));
        EXPECT_GT(copy->Join(), 0) << uid;
        if (teacher)
        {
            EXPECT_TRUE(copy->BecomeTeacher(kDigest)) << uid;
        }
        return copy;
    }

    // The teacher's send-files request of one stream, by its name, to the target: accepted.
    void AskToSend(RawUdpPeer& teacher, const std::string& targetId, const std::string& name)
    {
        EXPECT_EQ(Ask(teacher, {QVTag::SendFiles, "1", targetId, "0", "1", name, "0"}, QVTag::TransferReply),
                  (Strings{QVTag::TransferReply, "1"}));
    }

    // Over the manager's link, acknowledged already: its connection from the
    // manager's address, the log from line 1 asked for, and the frame read (empty
    // when none came).
    std::string DownloadLogOverLink(RawUdpPeer& manager)
    {
        std::unique_ptr<RawTcpStream> link = ConnectFrom(manager);
        std::string log;
        if (!link ||
            !manager.Send({QVTag::SendLogRequest, QVProtocol::kProtocolVersionText, "1"}, m_Server.Endpoint()) ||
            !link->ReceiveFrame(log, kFrameWaitMs))
            return std::string();
        return log;
    }

    // A connection to the stream link from the address (of the peer).
    std::unique_ptr<RawTcpStream> ConnectFrom(const std::string& ip)
    {
        std::unique_ptr<RawTcpStream> link = RawTcpStream::Connect("127.0.0.1", m_Server.Port(), ip);
        EXPECT_TRUE(link) << ip;
        return link;
    }
    std::unique_ptr<RawTcpStream> ConnectFrom(const RawUdpPeer& peer) { return ConnectFrom(peer.Ip()); }

    // The student's offer answered "ready", and its connection.
    std::unique_ptr<RawTcpStream> TakeOffer(RawUdpPeer& student)
    {
        Datagram offer;
        EXPECT_TRUE(student.ReceiveTag(QVTag::StreamsComing, offer, kFrameWaitMs));
        student.Send({QVTag::StreamsReady, "1"}, m_Server.Endpoint());
        return ConnectFrom(student);
    }

    static bool LogHas(const std::string& text) { return Contains(QuorvisServerRunner::LogText(), text); }
};
