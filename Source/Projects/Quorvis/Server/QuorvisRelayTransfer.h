#pragma once

// One transfer over the stream link, moved on by the run loop and never waiting:
// each step is a state with its deadline (GetMillisecondClock milliseconds). The
// relay (QuorvisClassroomRelay) hands it the connection that comes from its
// peer's IPv4 address, polls that connection for the events it asks for, and
// calls OnReady with what the poll saw and OnDeadline once its state's time is up.

#include "Projects/Quorvis/Server/QuorvisLogLimiter.h"
#include "Utils/Network/FrameSender.h"
#include "Utils/Network/KNIPAddr.h"
#include "Utils/OwnedDescriptor.h"

#include <cstdint>
#include <string>

class Quorvis;

class QuorvisRelayTransfer
{
public:
    enum State
    {
        WAITING_TURN,   // not started: its turn has not come (QuorvisClassroomRelay says why)
        ANSWER_AWAITED, // an offer went out; its answer is awaited
        LINK_AWAITED,   // the peer's connection to the stream link is awaited
        LINKED,         // connected, with nothing to move yet
        MOVING,         // a frame is being read or written
        FINISHED        // over, its connection closed
    };

    // The server is not owned and outlives the transfer. peer: the address its
    // datagrams come from; its connection must come from the same IPv4 address.
    QuorvisRelayTransfer(Quorvis& server, const KNIPAddr& peer);
    virtual ~QuorvisRelayTransfer() = default;
    QuorvisRelayTransfer(const QuorvisRelayTransfer&) = delete;
    QuorvisRelayTransfer& operator=(const QuorvisRelayTransfer&) = delete;

    State GetState() const { return m_State; }
    bool IsFinished() const { return m_State == FINISHED; }
    // Over without having done its work (its peer never answered, connected or
    // took the bytes, or the link failed).
    bool HasFailed() const { return m_Failed; }
    const KNIPAddr& GetPeer() const { return m_Peer; }
    // When the state's time is up; 0 for a state without a deadline.
    uint64_t GetDeadline() const { return m_Deadline; }
    // Started: neither waiting for its turn nor over.
    bool IsStarted() const { return m_State != WAITING_TURN && m_State != FINISHED; }
    // The client whose share of the transfers it takes (its uploads, the deliveries
    // of its files); 0 for none.
    virtual int GetSenderId() const { return 0; }
    // The lines of the send of files it belongs to; null for none.
    virtual const QuorvisSendLog* GetSendLog() const { return nullptr; }

    // Whether a connection from its peer's IPv4 address may be its peer's now: its
    // peer may connect (an offer is out or a link is awaited), or the connection it
    // took has not shown yet that it is the peer's. The relay starts no other
    // transfer with that address meanwhile, so that a connection never has two
    // transfers to choose from: the wire has nothing that would tell them apart.
    virtual bool AwaitsConnection() const;
    // Whether a connection from the IPv4 address is its peer's and wanted now.
    virtual bool WantsConnection(uint32_t address) const;
    // Whether its peer at the address may connect before its answer is read (the
    // relay keeps such a connection until the answer came).
    virtual bool MayConnectSoon(uint32_t) const { return false; }
    // Takes the connection (the relay asked WantsConnection first).
    virtual void TakeConnection(OwnedDescriptor connection, uint64_t nowMs) = 0;
    // Whether it keeps a further connection from the address aside while the one it
    // took has not shown that it is the peer's (an upload's first bytes do).
    virtual bool KeepsSpareConnection(uint32_t) const { return false; }
    virtual void KeepSpareConnection(OwnedDescriptor) {}
    // Whether the relay must keep listening on the stream link for it.
    virtual bool NeedsListener() const;

    // Its connection and the poll events it waits for on it (-1 and 0 for none).
    int GetDescriptor() const { return m_Connection.Get(); }
    virtual short GetEvents() const = 0;
    // The connection is ready: revents as the poll gave them.
    virtual void OnReady(short revents, uint64_t nowMs) = 0;
    // The state's deadline passed.
    virtual void OnDeadline(uint64_t nowMs) = 0;

    // Ends it at once (the server stops or moves to another port): a link that was
    // awaited or open is closed and logged with the reason.
    void End(const std::string& reason);
    // The same, as a failure (its peer left, or cannot be told apart from another).
    void Fail(const std::string& reason);
    // Ends it without a word (its target left, or the link could not listen).
    void Abandon(bool failed) { Finish(failed); }

protected:
    // Enters a state at nowMs that ends durationMs later (0: without a deadline).
    void Enter(State state, uint64_t nowMs, uint64_t durationMs);
    // Sets the state's deadline.
    void SetDeadline(uint64_t deadlineMs) { m_Deadline = deadlineMs; }
    // Closes the connection and ends the transfer.
    void Finish(bool failed);
    // Sends what the connection takes of the frame in one turn (at most
    // QuorvisClassroomRelay::kBytesPerTurn); SENDING also when the poll found the
    // connection not writable. error as FrameSender::Send gives it.
    FrameSender::Progress SendTurn(FrameSender& sender, short revents, int& error);
    // The log line that a connection never came.
    void LogNoConnection();
    // The far end of a connection (0.0.0.0 port 0 when unknown).
    static KNIPAddr ConnectionAddress(int descriptor);

    Quorvis& m_Server;
    KNIPAddr m_Peer;
    OwnedDescriptor m_Connection;

private:
    State m_State = WAITING_TURN;
    uint64_t m_Deadline = 0;
    bool m_Failed = false;
};
