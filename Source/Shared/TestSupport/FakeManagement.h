#pragma once

// The management side of the fake server: installed on a FakeQuorvisServer, it
// answers the manager's messages the way the real server does (status, get and
// set variable, close and warn, the log operations, start and stop) and serves
// the log over a raw TCP stream link on the server's port number.
//
// Not covered: a closed client is sent its ClosingNotice but keeps its entry;
// PORT is stored without moving the socket.

#include "Protocol/QVServerVariables.h"
#include "TestSupport/FakeQuorvisServer.h"
#include "TestSupport/RawTcpLink.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TestSupport {

class FakeManagement
{
public:
    // Scripts every management tag on the server; the destructor removes them.
    explicit FakeManagement(FakeQuorvisServer& server);
    ~FakeManagement();
    FakeManagement(const FakeManagement&) = delete;
    FakeManagement& operator=(const FakeManagement&) = delete;

    // SERVER_RUNNING at first.
    void SetState(QVServerRunState state);
    QVServerRunState State() const;
    void SetVersionText(const std::string& text);
    // Variables as the server keeps them (text values; lists joined by ",").
    void SetVariable(const std::string& name, const std::string& value);
    std::string Variable(const std::string& name) const;
    // The log's lines.
    void SetLogLines(const std::vector<std::string>& lines);
    std::vector<std::string> LogLines() const;
    // The next log transfer sends exactly this payload (an empty frame too).
    void ForceLogPayload(const std::string& payload);
    // Whether a stream link is open now.
    bool HasStreamLink() const;

private:
    using Args = std::vector<std::string>;
    void Install(const char* tag, void (FakeManagement::*handler)(const Datagram&, const Args&));
    void OnStatus(const Datagram& d, const Args& args);
    void OnSetVariable(const Datagram& d, const Args& args);
    void OnGetVariable(const Datagram& d, const Args& args);
    void OnClose(const Datagram& d, const Args& args);
    void OnWarn(const Datagram& d, const Args& args);
    void OnLogStatus(const Datagram& d, const Args& args);
    void OnReopenLog(const Datagram& d, const Args& args);
    void OnLogMark(const Datagram& d, const Args& args);
    void OnLogComment(const Datagram& d, const Args& args);
    void OnOpenStreamLink(const Datagram& d, const Args& args);
    void OnSendLog(const Datagram& d, const Args& args);
    void OnCloseStreamLink(const Datagram& d, const Args& args);
    void OnStart(const Datagram& d, const Args& args);
    void OnStop(const Datagram& d, const Args& args);
    void OnIgnored(const Datagram& d, const Args& args);
    // The entries the selectors name.
    std::vector<FakeClientEntry> Select(const Args& selectors) const;
    std::string RecordText(const FakeClientEntry& c) const;
    // A close's and a warn's common part: a record for each selected client before the
    // message goes to it, then the acknowledgement.
    void ActOnSelected(const Datagram& d, const Args& selectors, const Args& toClient);
    void Acknowledge(const Datagram& d, const Args& args = Args());

    FakeQuorvisServer& m_Server;
    std::vector<std::string> m_Tags;
    mutable std::mutex m_Mutex;
    QVServerRunState m_State;
    std::string m_VersionText;
    std::map<std::string, std::string> m_Variables;
    std::vector<std::string> m_Log;
    bool m_HasForcedPayload = false;
    std::string m_ForcedPayload;
    std::unique_ptr<RawTcpStream> m_Link;
};

} // namespace TestSupport
