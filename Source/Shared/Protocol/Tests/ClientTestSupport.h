/*
 * Turns client events into short strings that a test can compare in order, and pairs that recorder
 * with a client aimed at a fake server. Events gather under a mutex until Take hands them over.
 * Session::Start has to succeed before a test relies on the client id, since it sends the start
 * message and handles the reply.
 */
#pragma once

// A recording callback and a session bound to a fake server, shared by the
// client tests.

#include "Protocol/QVMessageTags.h"
#include "Protocol/QuorvisClient.h"
#include "TestSupport/FakeQuorvisServer.h"

#include <mutex>
#include <string>
#include <vector>

namespace ClientTests {

constexpr int kWaitMs = 3000;
constexpr int kProcessSeconds = 3;

class RecordingCallback : public QuorvisClientCallback
{
public:
    void OnAuthorised(int32_t id) override { Add("Authorised(" + std::to_string(id) + ")"); }
    void OnPolled(uint32_t s) override { Add("Polled(" + std::to_string(s) + ")"); }
    void OnWarning(const AnsiString& text) override { Add(std::string("Warning(") + text.c_str() + ")"); }
    void OnServerNotice(int code) override { Add("Notice(" + std::to_string(code) + ")"); }
    void OnTeacherModeChanged(bool granted) override { Add(granted ? "Teacher(1)" : "Teacher(0)"); }
    // Records the length of the message, not its text: teacher 2 with a message of length 5 gives
    // "Frozen(2,5)".
    void OnFrozen(uint32_t teacher, const Kel::String& message) override
    {
        Add("Frozen(" + std::to_string(teacher) + "," + std::to_string(message.GetLength()) + ")");
    }
    void OnUnfrozen(uint32_t teacher) override { Add("Unfrozen(" + std::to_string(teacher) + ")"); }
    void OnFileRequestRejected(int32_t holder) override { Add("Rejected(" + std::to_string(holder) + ")"); }
    void OnNotified() override { Add("Notified"); }

    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<std::string> events;
        // The swap under the lock returns and empties in one step, so an event is handed out once.
        events.swap(m_Events);
        return events;
    }

protected:
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Events.push_back(event);
    }

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_Events;
};

inline QVServerAddress AddressOf(const TestSupport::FakeQuorvisServer& server)
{
    return QVServerAddress(server.AddressText());
}

// A session that has sent its start message and handled the server's reply.
struct Session
{
    // Must stay above client: members are built in this order, and client is given this object's
    // address.
    RecordingCallback callback;
    QuorvisClient client;

    Session(const TestSupport::FakeQuorvisServer& server, const std::string& uid = std::string()) :
        client(&callback, AddressOf(server), "7.1", uid, QVProtocol::kProtocolVersion)
    {
    }

    bool Start()
    {
        if (client.SendAlive().IsError() || !client.ProcessNextMessage(kProcessSeconds))
            return false;
        // Drops the events of the start, so a later Take shows only what the test caused.
        callback.Take();
        return client.GetClientId() > 0;
    }
};

} // namespace ClientTests
