#pragma once

// The relayed streams going out to one target client: the offer (made twice at
// most), the target's answer, its connection to the stream link, then one frame
// per file, each read from the relay folder as it goes. Each offer is told to the
// relay, which keeps the offers a target owes answers to (QuorvisClassroomRelay).

#include "Projects/Quorvis/Server/QuorvisRelayTransfer.h"
#include "Utils/Network/FrameSender.h"

#include <memory>
#include <string>
#include <vector>

class QuorvisRelayFolder;

class QuorvisRelayDelivery : public QuorvisRelayTransfer
{
public:
    // What goes to every target of one request; shared by their deliveries.
    struct Streams
    {
        int senderId = 0;
        int value = 0;
        bool answerToRequest = false;
        // Keeps the files until the last delivery is over.
        std::shared_ptr<QuorvisRelayFolder> folder;
        std::vector<std::string> files;
        std::vector<std::string> names;
        // Each file's MD5 digest, checked when it arrived.
        std::vector<std::vector<unsigned char>> digests;
        QuorvisSendLog log;
    };

    // Waits for its turn (Start).
    QuorvisRelayDelivery(Quorvis& server, const KNIPAddr& target, int targetId, std::shared_ptr<const Streams> streams);
    ~QuorvisRelayDelivery() override;

    int GetTargetId() const { return m_TargetId; }
    int GetSenderId() const override { return m_Streams->senderId; }
    const QuorvisSendLog* GetSendLog() const override { return &m_Streams->log; }
    const Streams& GetStreams() const { return *m_Streams; }
    // Tells this delivery from every other the server made, so that an answer to one
    // of its offers is known for its own.
    uint64_t GetSerial() const { return m_Serial; }
    // Offers the streams (the relay listens on the stream link by now).
    void Start(uint64_t nowMs);
    // Its target's copy is at the address now (it started its session again): what
    // is still to be offered goes there. Offered already and unanswered, it awaits
    // the answer still and makes one more offer at least there; from another IPv4
    // address it waits for its turn again and is offered anew.
    void Follow(const KNIPAddr& target);
    // Whether it waits for its turn because its target owes answers to other
    // deliveries' offers (the relay says).
    void SetWaitingForAnswersOwed(bool waiting) { m_WaitingForAnswersOwed = waiting; }
    bool IsWaitingForAnswersOwed() const { return m_WaitingForAnswersOwed; }
    // Whether it awaits its target's answer, and the sender's connection would come
    // from the IPv4 address it awaits one from (a copy may answer from a new port of
    // its session).
    bool AwaitsAnswerFrom(const KNIPAddr& sender) const;
    // The target's answer to the offer, from the sender (where the target is now).
    void OnAnswer(const KNIPAddr& sender, const std::vector<std::string>& arguments, uint64_t nowMs);
    // The target declined: no failure of the relay's.
    bool WasDeclined() const { return m_Declined; }

    bool MayConnectSoon(uint32_t address) const override;
    void TakeConnection(OwnedDescriptor connection, uint64_t nowMs) override;
    short GetEvents() const override;
    void OnReady(short revents, uint64_t nowMs) override;
    void OnDeadline(uint64_t nowMs) override;

private:
    void Offer(uint64_t nowMs);
    void SendFile(uint64_t nowMs);

    int m_TargetId;
    std::shared_ptr<const Streams> m_Streams;
    uint64_t m_Serial;
    bool m_WaitingForAnswersOwed = false;
    int m_Attempt = 0;
    bool m_Declined = false;
    size_t m_File = 0;
    std::unique_ptr<FrameSender> m_Sender;
};
