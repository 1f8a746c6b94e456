// Management requests handled by a real server object: the status reply, the
// variables, the states, kick and warn, the log requests and the stream link.
#include "ServerTestFixture.h"

#include "Protocol/QVMessageTags.h"
#include "TestSupport/RawTcpLink.h"
#include "Utils/MD5.h"
#include "Utils/Network/SimpleTCPSocket.h"

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace ServerTest;
using TestSupport::Datagram;
using TestSupport::RawUdpPeer;
using Strings = std::vector<std::string>;

namespace {

const std::string kSeparator(69, '-');

class ManagementFixture : public ServerFixture
{
protected:
    // A management request from the manager peer, handled at once.
    void Manage(const std::string& tag, const Strings& arguments = {}, int now = 0)
    {
        m_Server->DispatchManagementMessage(now, AddressOf(m_Manager), tag, arguments);
    }

    // Every datagram that reached the peer, as strings (tag first).
    static std::vector<Strings> Received(RawUdpPeer& peer, int timeoutMs = kSilenceWaitMs)
    {
        std::vector<Strings> all;
        Datagram datagram;
        while (peer.Receive(datagram, timeoutMs))
            all.push_back(datagram.Strings());
        return all;
    }

    // A client admitted at server time now.
    int Admit(RawUdpPeer& peer, int now, const std::string& uid = "UID", const std::string& computer = "Computer")
    {
        Strings arguments = StartArguments(uid);
        arguments[6] = computer;
        Dispatch(now, peer, QVTag::SessionStart, arguments);
        const Strings reply = Reply(peer);
        peer.Drain();
        return reply.size() == 2 && reply[0] == QVTag::SessionReply ? std::stoi(reply[1]) : -1;
    }

    // The set-variable reply's strings.
    Strings Set(const std::string& name, const std::string& value)
    {
        m_Manager.Drain();
        Manage(QVTag::SetVariableRequest, {name, value});
        return Reply(m_Manager);
    }

    Strings Get(const std::string& name)
    {
        m_Manager.Drain();
        Manage(QVTag::GetVariableRequest, {name});
        return Reply(m_Manager);
    }

    // Runs the server's turns while the condition holds: false when it still held
    // after the bound.
    bool ServeWhile(const std::function<bool()>& condition)
    {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyWaitMs);
        while (condition())
        {
            if (std::chrono::steady_clock::now() > bound)
                return false;
            m_Server->Serve(kServeTurnMs);
        }
        return true;
    }

    // One turn's longest wait.
    static constexpr int kServeTurnMs = 10;

    RawUdpPeer m_Manager;
};

// A TCP connection to the server's port from the given loopback address; -1 on failure.
int ConnectFrom(const std::string& ip, uint16_t port)
{
    std::unique_ptr<TestSupport::RawTcpStream> stream = TestSupport::RawTcpStream::Connect("127.0.0.1", port, ip);
    return stream ? stream->Release() : -1;
}

// Everything the peer sends until it closes the connection.
std::string ReadToEnd(int fd)
{
    timeval bound = {5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
    std::string bytes;
    char buffer[4096];
    for (;;)
    {
        const ssize_t count = ::recv(fd, buffer, sizeof(buffer), 0);
        if (count <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(count));
    }
    return bytes;
}

// The payload of one framed message: "MULT", big-endian length, payload, "EOM.", MD5.
bool ReadFrame(const std::string& bytes, std::string& payload)
{
    if (bytes.size() < 28 || bytes.compare(0, 4, "MULT") != 0)
        return false;
    const uint32_t length = (static_cast<uint32_t>(static_cast<unsigned char>(bytes[4])) << 24) |
                            (static_cast<uint32_t>(static_cast<unsigned char>(bytes[5])) << 16) |
                            (static_cast<uint32_t>(static_cast<unsigned char>(bytes[6])) << 8) |
                            static_cast<uint32_t>(static_cast<unsigned char>(bytes[7]));
    if (bytes.size() != 8 + length + 20 || bytes.compare(8 + length, 4, "EOM.") != 0)
        return false;
    payload = bytes.substr(8, length);
    return true;
}

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_F(ManagementFixture, StatusReplyWithNoClientsAndWithTwo)
{
    MakeServer();
    Manage(QVTag::StatusRequest, {QVProtocol::kProtocolVersionText}, 100);
    std::vector<Strings> replies = Received(m_Manager);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0],
              (Strings{QVTag::StatusHeader, "100", "0", "0", "", "7.1.0 build 54 For use with Marovant 7 only\n",
                       QVProtocol::kProtocolVersionText, "2"}));
    EXPECT_EQ(replies[1], Strings{QVTag::Acknowledgement});

    RawUdpPeer first, second;
    const std::string umlaut = "Gr\xC3\xBCn";
    ASSERT_EQ(Admit(first, 30, "UID-1", umlaut), 1);
    ASSERT_EQ(Admit(second, 40, "NOID", ""), 2);
    BecomeTeacher(first);
    Manage(QVTag::StatusRequest, {}, 100);
    replies = Received(m_Manager);
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[0][3], "2");
    const Strings& a = replies[1];
    ASSERT_EQ(a.size(), 11u);
    EXPECT_EQ(a[0], QVTag::StatusClientRecord);
    EXPECT_EQ(a[1], "1");
    EXPECT_EQ(a[2], "UID-1");
    EXPECT_EQ(a[3], first.Endpoint().Text());
    EXPECT_EQ(a[4], "70");
    EXPECT_EQ(a[7], "NOID");
    EXPECT_EQ(a[8], "1");
    EXPECT_EQ(a[9], umlaut);
    EXPECT_EQ(a[10], "User");
    const Strings& b = replies[2];
    EXPECT_EQ(b[2], "NOID");
    EXPECT_EQ(b[4], "60");
    EXPECT_EQ(b[8], "0");
    EXPECT_EQ(b[9], "NOID");
    EXPECT_EQ(replies[3], Strings{QVTag::Acknowledgement});
}

TEST_F(ManagementFixture, VariablesTakeGoodValuesRefuseBadOnesAndSurviveAReload)
{
    MakeServer();
    const std::string current = MD5Hex(AnsiString("old")).c_str();
    const std::string next = MD5Hex(AnsiString("new")).c_str();
    ASSERT_EQ(Set("TEACHER_PASSWORD", ":" + current)[1], "0"); // the first password
    struct Case
    {
        std::string name;
        std::string value;
        std::string code;
        std::string readBack; // "-" when the variable cannot be read
        std::string logLine;  // "" when none is expected
    };
    const Case cases[] = {
        {"TIMEOUT", "5", "0", "30", "Timeout set to 30"},
        {"TIMEOUT", "1000", "0", "600", "Timeout set to 600"},
        {"TIMEOUT", "abc", "0", "30", ""},
        {"TIMEOUT", "120", "0", "120", "Timeout set to 120"},
        {"VERBOSITY", "-3", "0", "0", ""},
        {"VERBOSITY", "9", "0", "4", ""},
        {"VERBOSITY", "2", "0", "2", ""},
        {"IDENTIFY_RECONNECTING_CLIENTS", "7", "0", "1", ""},
        {"IDENTIFY_RECONNECTING_CLIENTS", "0", "0", "0", ""},
        {"IDENTIFY_RECONNECTING_CLIENTS", "1", "0", "1", ""},
        {"ALLOWED_CLIENTS", "10.0.0.*,,10.0.1.5", "0", "127.0.0.1,10.0.0.*,10.0.1.5",
         "Set client/manager list successful"},
        {"ALLOWED_CLIENTS", "10.0.0.*,bad host", "301", "127.0.0.1,10.0.0.*,10.0.1.5", ""},
        {"BLOCKED_CLIENTS", "10.0.0.7", "0", "10.0.0.7", ""},
        {"ALLOWED_MANAGERS", "127.0.0.1,192.168.1.*", "0", "127.0.0.1,192.168.1.*", ""},
        // A port is never compared: refused, the list as it was.
        {"ALLOWED_MANAGERS", "192.168.2.1:7312", "301", "127.0.0.1,192.168.1.*",
         "Invalid address pattern - access list not changed"},
        {"BLOCKED_MANAGERS", "1.2.3.4;rm", "301", "", ""},
        {"BLOCKED_MANAGERS", "123.2.1.6", "0", "123.2.1.6", ""},
        {"PORT", "0", "301", "", "Invalid port - ignoring request"},
        {"PORT", "65536", "301", "", ""},
        {"PORT", "-5", "301", "", ""},
        {"TEACHER_PASSWORD", "nocolon", "301", "-", "An unexpected error occured while changing the teacher password"},
        {"TEACHER_PASSWORD", current + ":" + next + ":" + next, "301", "-", ""},
        {"TEACHER_PASSWORD", current + ":NOT-A-DIGEST", "301", "-", ""},
        {"TEACHER_PASSWORD", next + ":" + next, "320", "-", "Invalid password. Teacher password has not been changed"},
        {"TEACHER_PASSWORD", current + ":" + next, "0", "-", "Teacher password has been changed"},
        {"PORTS", "1", "301", "-", "Unknown variable - ignoring request"},
    };
    for (const Case& c : cases)
    {
        const Strings reply = Set(c.name, c.value);
        ASSERT_EQ(reply.size(), 4u) << c.name << "=" << c.value;
        EXPECT_EQ(reply[0], QVTag::Acknowledgement);
        EXPECT_EQ(reply[1], c.code) << c.name << "=" << c.value;
        const Strings value = Get(c.name);
        if (c.readBack == "-")
        {
            EXPECT_EQ(value, (Strings{QVTag::VariableValue, "0", ""})) << c.name;
        }
        else if (!c.readBack.empty())
        {
            EXPECT_EQ(value, (Strings{QVTag::VariableValue, "1", c.readBack})) << c.name << "=" << c.value;
        }
        if (!c.logLine.empty())
        {
            EXPECT_TRUE(LogHas(c.logLine)) << c.logLine;
        }
    }
    EXPECT_EQ(m_Server->GetSettings().GetPassword(), next);
    // The port in use is kept by the refused values.
    EXPECT_EQ(Get("PORT"), (Strings{QVTag::VariableValue, "1", std::to_string(m_Server->GetPort())}));

    // The settings file holds every accepted change: a new server reads them back.
    const std::string stored = FileText(TestSupport::QuorvisServerRunner::MachineStorePath());
    EXPECT_NE(stored.find(next), std::string::npos);
    EXPECT_NE(stored.find("10.0.1.5"), std::string::npos);
    EXPECT_NE(stored.find("123.2.1.6"), std::string::npos);
    m_Server.reset();
    Quorvis reloaded(m_App.get(), 0, -1);
    const QuorvisSettings& settings = reloaded.GetSettings();
    EXPECT_EQ(settings.GetTimeout(), 120);
    EXPECT_EQ(settings.GetVerbosity(), 2);
    EXPECT_TRUE(settings.GetIdentifyReconnectingClients());
    EXPECT_EQ(settings.GetAccessListText(QuorvisSettings::ALLOW_CLIENT), "127.0.0.1, 10.0.0.*, 10.0.1.5");
    EXPECT_EQ(settings.GetAccessListText(QuorvisSettings::BLOCK_MANAGE), "123.2.1.6");
    EXPECT_EQ(settings.GetPassword(), next);
}

TEST_F(ManagementFixture, TooFewArgumentsGetNoAnswerAndTheFirstPasswordIsSetFromEmpty)
{
    MakeServer();
    Manage(QVTag::SetVariableRequest, {"TIMEOUT"});
    Manage(QVTag::GetVariableRequest, {});
    EXPECT_TRUE(NothingComes(m_Manager));

    // No password stored: nobody is a teacher until one is set, with an empty current one.
    ASSERT_EQ(m_Server->GetSettings().GetPassword(), "");
    const std::string digest = MD5Hex(AnsiString("pw")).c_str();
    EXPECT_EQ(Set("TEACHER_PASSWORD", "0123456789abcdef0123456789abcdef:" + digest)[1], "320");
    EXPECT_EQ(Set("TEACHER_PASSWORD", ":" + digest)[1], "0");
    EXPECT_EQ(m_Server->GetSettings().GetPassword(), digest);
    EXPECT_EQ(Set("TEACHER_PASSWORD", ":" + digest)[1], "301");
}

TEST_F(ManagementFixture, PortChangeAnswersAndClosesFromTheOldPortThenServesOnTheNew)
{
    MakeServer();
    const uint16_t oldPort = m_Server->GetPort();
    EXPECT_EQ(Set("PORT", std::to_string(oldPort))[1], "0");
    EXPECT_FALSE(LogHas("Set port to"));

    // A port in use: 314, the server stays where it was.
    RawUdpPeer squatter;
    Strings reply = Set("PORT", std::to_string(squatter.Port()));
    ASSERT_EQ(reply.size(), 4u);
    EXPECT_EQ(reply[1], "314");
    EXPECT_EQ(reply[2].rfind("Error creating socket: ", 0), 0u) << reply[2];
    // The system's own words follow, for whoever asked.
    EXPECT_EQ(reply[3], "Address already in use (error 98)");
    EXPECT_EQ(m_Server->GetPort(), oldPort);

    // A client, and a status reply under way (more records than one burst).
    RawUdpPeer client, watcher;
    ASSERT_EQ(Admit(client, 1), 1);
    for (uint32_t i = 1; i <= 2 * QVProtocol::kStatusRecordsPerBurst; ++i)
        ASSERT_GT(AdmitSilent(1, i), 0);
    m_Server->DispatchManagementMessage(2, AddressOf(watcher), QVTag::StatusRequest, {});

    const uint16_t newPort = TestSupport::FreeUdpPort();
    m_Manager.Drain();
    Manage(QVTag::SetVariableRequest, {"PORT", std::to_string(newPort)});
    Datagram answer;
    ASSERT_TRUE(m_Manager.Receive(answer, kReplyWaitMs));
    EXPECT_EQ(answer.from.port, oldPort);
    EXPECT_EQ(answer.Args()[0], "0");
    EXPECT_EQ(m_Server->GetPort(), newPort);
    EXPECT_TRUE(LogHas("Set port to " + std::to_string(newPort) + " - needs restart"));
    // Everyone hears of the move from the port they know, before the server leaves it:
    // the client is closed, the status reply ends with the reason.
    Datagram closing;
    ASSERT_TRUE(client.Receive(closing, kReplyWaitMs));
    EXPECT_EQ(closing.Strings(), Strings{QVTag::ClosingNotice});
    EXPECT_EQ(closing.from.port, oldPort);
    EXPECT_EQ(m_Server->GetClients().GetCount(), 0);
    EXPECT_TRUE(LogHas("Kicked Client id 1"));
    Datagram last;
    while (watcher.Receive(answer, 0))
        last = answer;
    EXPECT_EQ(last.from.port, oldPort);
    EXPECT_EQ(
        last.Strings(),
        (Strings{QVTag::Acknowledgement, "301", "The status reply was cut short: the server moved to another port",
                 std::to_string(QVProtocol::kStatusRecordsPerBurst) + " of " +
                     std::to_string(2 * QVProtocol::kStatusRecordsPerBurst + 1) + " client records sent"}));

    // The next request goes to the new port.
    ASSERT_TRUE(m_Manager.Send({QVTag::GetVariableRequest, "PORT"}, {"127.0.0.1", newPort}));
    for (int i = 0; i < 100 && !m_Manager.Receive(answer, 20); ++i)
        m_Server->Step();
    EXPECT_EQ(answer.Args(), (Strings{"1", std::to_string(newPort)}));
}

TEST_F(ManagementFixture, AChangeThatCannotBeSavedIsRefusedAndNotTaken)
{
    MakeServer();
    const QuorvisSettings& settings = m_Server->GetSettings();
    const int timeout = settings.GetTimeout();
    const uint16_t port = m_Server->GetPort();
    // A folder where the settings file goes: the store cannot be replaced.
    const std::string store = TestSupport::QuorvisServerRunner::MachineStorePath();
    ::unlink(store.c_str());
    ASSERT_EQ(::mkdir(store.c_str(), 0700), 0);
    const Strings refused = {QVTag::Acknowledgement, "301", "Error saving settings", ""};
    EXPECT_EQ(Set("TIMEOUT", std::to_string(timeout + 60)), refused);
    EXPECT_EQ(settings.GetTimeout(), timeout);
    EXPECT_EQ(Set("ALLOWED_CLIENTS", "10.0.0.*"), refused);
    EXPECT_EQ(settings.GetAccessListText(QuorvisSettings::ALLOW_CLIENT), "127.0.0.1, *.*.*.*");
    EXPECT_EQ(Set("PORT", std::to_string(TestSupport::FreeUdpAndTcpPort())), refused);
    EXPECT_EQ(m_Server->GetPort(), port);
    EXPECT_EQ(Get("PORT"), (Strings{QVTag::VariableValue, "1", std::to_string(port)}));

    ASSERT_EQ(::rmdir(store.c_str()), 0);
    EXPECT_EQ(Set("TIMEOUT", std::to_string(timeout + 60))[1], "0");
    EXPECT_EQ(settings.GetTimeout(), timeout + 60);
}

TEST_F(ManagementFixture, StateRequestsStopStartRestartReloadAndQuit)
{
    MakeServer();
    RawUdpPeer a, b, c;
    Admit(a, 0);
    Admit(b, 0, "UID-B");
    Manage(QVTag::StartServerRequest); // already running: nothing
    EXPECT_EQ(m_Server->GetState(), SERVER_RUNNING);
    EXPECT_EQ(m_Server->GetClients().GetCount(), 2);

    Manage(QVTag::StopServerRequest);
    EXPECT_EQ(m_Server->GetState(), SERVER_CONFIGURING);
    EXPECT_EQ(Reply(a), Strings{QVTag::ClosingNotice});
    EXPECT_EQ(Reply(b), Strings{QVTag::ClosingNotice});
    EXPECT_EQ(m_Server->GetClients().GetCount(), 0);
    Manage(QVTag::StopServerRequest);
    Manage(QVTag::RestartStateRequest); // restart only from RUNNING
    EXPECT_EQ(m_Server->GetState(), SERVER_CONFIGURING);
    EXPECT_TRUE(NothingComes(m_Manager));

    Manage(QVTag::StartServerRequest);
    EXPECT_EQ(m_Server->GetState(), SERVER_RUNNING);
    Admit(c, 0, "UID-C");
    Manage(QVTag::RestartStateRequest);
    EXPECT_EQ(m_Server->GetState(), SERVER_RUNNING);
    EXPECT_EQ(Reply(c), Strings{QVTag::ClosingNotice});
    EXPECT_EQ(m_Server->GetClients().GetCount(), 0);
    int changes = 0;
    for (const std::string& line : LogLines())
        changes += line.find("Server state changed from") != std::string::npos;
    EXPECT_EQ(changes, 4);

    Admit(a, 0, "UID-A2");
    Manage(QVTag::RestartServerRequest);
    EXPECT_EQ(Reply(a), Strings{QVTag::ClosingNotice});
    EXPECT_EQ(m_Server->GetUDPSocket(), nullptr);
    EXPECT_TRUE(m_App->m_ReloadRequested);
    EXPECT_FALSE(m_App->m_QuitRequested);

    MakeServer();
    Manage(QVTag::QuitServerRequest);
    EXPECT_EQ(m_Server->GetUDPSocket(), nullptr);
    EXPECT_TRUE(m_App->m_QuitRequested);
}

TEST_F(ManagementFixture, KickAndWarnChooseClientsBySelector)
{
    MakeServer();
    RawUdpPeer a, b, other("127.0.0.2");
    ASSERT_EQ(Admit(a, 0, "A"), 1);
    ASSERT_EQ(Admit(b, 0, "B"), 2);
    ASSERT_EQ(Admit(other, 0, "C"), 3);

    struct Case
    {
        Strings selectors;
        std::vector<int> ids;
    };
    const std::string aPort = "127.0.0.1:" + std::to_string(a.Port());
    const Case cases[] = {
        {{}, {1, 2, 3}},
        {{"127.0.0.1"}, {1, 2}},
        {{aPort}, {1}},
        {{"127.0.0.1", aPort, "1", "2"}, {1, 2}},
        {{std::string(4000, '9'), std::string(4000, '7') + ".1.1.1"}, {}},
        {{"3", "0", "abc", "99"}, {3}},
        {{"300.0.0.1", "127.0.0.1:99999", "localhost"}, {}},
        {{"x127.0.0.2y"}, {3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Server->SelectClients(c.selectors), c.ids) << c.selectors.size();

    Manage(QVTag::WarnClientsRequest, {"Save now", "127.0.0.1"});
    std::vector<Strings> replies = Received(m_Manager);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_TRUE(std::regex_match(replies[0][1], std::regex(R"(Client:127\.0\.0\.1\(\d+\) \(-?\d+,-?\d+\)\n)")))
        << replies[0][1];
    EXPECT_EQ(replies[2], Strings{QVTag::Acknowledgement});
    EXPECT_EQ(Reply(a), (Strings{QVTag::Warning, "Save now"}));
    EXPECT_EQ(Reply(b), (Strings{QVTag::Warning, "Save now"}));
    EXPECT_TRUE(NothingComes(other));
    EXPECT_TRUE(LogHas("Warned Client id 2"));

    // A client chosen twice is closed once.
    Manage(QVTag::CloseClientsRequest, {"127.0.0.1", aPort});
    replies = Received(m_Manager);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[2], Strings{QVTag::Acknowledgement});
    EXPECT_EQ(Reply(a), Strings{QVTag::ClosingNotice});
    EXPECT_EQ(Reply(b), Strings{QVTag::ClosingNotice});
    EXPECT_EQ(m_Server->GetClients().GetCount(), 1);

    Manage(QVTag::CloseClientsRequest, {"42"});
    EXPECT_EQ(Received(m_Manager), std::vector<Strings>{Strings{QVTag::Acknowledgement}});
    Manage(QVTag::CloseClientsRequest, {});
    EXPECT_EQ(Received(m_Manager).size(), 2u);
    EXPECT_EQ(m_Server->GetClients().GetCount(), 0);
}

TEST_F(ManagementFixture, LogRequestsWriteAtEveryVerbosityAndReopenEmpties)
{
    MakeServer();
    ChangeSetting("VERBOSITY", "0");
    Manage(QVTag::LogMarkRequest);
    Manage(QVTag::LogCommentRequest, {"first\nsecond"});
    Manage(QVTag::LogStatusRequest);
    EXPECT_EQ(Received(m_Manager).size(), 3u);
    const std::vector<std::string> lines = LogLines();
    int separators = 0;
    for (const std::string& line : lines)
        separators += line.find(kSeparator) != std::string::npos;
    EXPECT_EQ(separators, 3);
    // Each line of a comment after its label, so no reader takes it for another line.
    EXPECT_TRUE(LogHas("  : Comment: first"));
    EXPECT_TRUE(LogHas("  : Comment: second"));
    EXPECT_TRUE(LogHas("Time (s)   addr (port)"));

    Manage(QVTag::ReopenLogRequest);
    EXPECT_EQ(Received(m_Manager), std::vector<Strings>{Strings{QVTag::Acknowledgement}});
    EXPECT_EQ(LogLines(), Strings{"Marovant Quorvis 7.1.0 build 54"});
}

TEST_F(ManagementFixture, LogTravelsOverTheLinkFromTheFirstLineAsked)
{
    MakeServer();
    const std::string log = FileText(m_Server->GetLogger().GetFileSystemPath());
    // The lines of the file as the server counts them: a final line break gives a last empty line.
    std::vector<std::string> lines;
    for (size_t start = 0;;)
    {
        const size_t end = log.find('\n', start);
        lines.push_back(log.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    ASSERT_GT(lines.size(), 3u);

    // Past the end (the log was emptied since): an empty frame at once, no refusal.
    // The line after the last line end is no line past the end.
    for (const int first : {1, 2, static_cast<int>(lines.size()) + 1})
    {
        SCOPED_TRACE(first);
        Manage(QVTag::OpenStreamLinkRequest);
        ASSERT_EQ(Reply(m_Manager), Strings{QVTag::Acknowledgement});
        const int fd = ConnectFrom("127.0.0.1", m_Server->GetPort());
        ASSERT_GE(fd, 0);
        // The request may be read before the connection is taken: the log waits for it.
        Manage(QVTag::SendLogRequest, {QVProtocol::kProtocolVersionText, std::to_string(first)});
        ASSERT_TRUE(ServeWhile([this] { return m_Server->GetRelay().HasManagerLink(); }));
        std::string payload;
        ASSERT_TRUE(ReadFrame(ReadToEnd(fd), payload));
        ::close(fd);
        std::string expected;
        for (size_t i = static_cast<size_t>(first - 1); i < lines.size(); ++i)
            expected += (i + 1 > static_cast<size_t>(first) ? "\n" : "") + lines[i];
        EXPECT_EQ(payload, expected);
        EXPECT_FALSE(m_Server->GetRelay().IsListening());
    }

    Manage(QVTag::LogStatusRequest);
    const std::vector<Strings> replies = Received(m_Manager);
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(replies.front().front(), QVTag::Acknowledgement);
    EXPECT_EQ(replies.size(), 1u) << "only the status request's answer";
}

TEST_F(ManagementFixture, StreamLinkTakesOnlyTheExpectedPeer)
{
    MakeServer();
    // Another loopback address connects first: refused, the wait goes on for the manager.
    Manage(QVTag::OpenStreamLinkRequest);
    ASSERT_EQ(Reply(m_Manager), Strings{QVTag::Acknowledgement});
    const int stranger = ConnectFrom("127.0.0.2", m_Server->GetPort());
    const int manager = ConnectFrom("127.0.0.1", m_Server->GetPort());
    ASSERT_GE(stranger, 0);
    ASSERT_GE(manager, 0);
    ASSERT_TRUE(ServeWhile([this] { return m_Server->GetRelay().IsListening(); }));
    EXPECT_EQ(ReadToEnd(stranger), "");
    EXPECT_TRUE(LogHas("Refused stream link connection from an unexpected address"));
    Manage(QVTag::SendLogRequest, {QVProtocol::kProtocolVersionText, "1"});
    ASSERT_TRUE(ServeWhile([this] { return m_Server->GetRelay().HasManagerLink(); }));
    std::string payload;
    EXPECT_TRUE(ReadFrame(ReadToEnd(manager), payload));
    EXPECT_EQ(payload.rfind("Marovant Quorvis", 0), 0u) << payload;
    ::close(stranger);
    ::close(manager);

    // A TCP port taken by another program: the open fails and the server goes on.
    const int squatter = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    ::setsockopt(squatter, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_Server->GetPort());
    ASSERT_EQ(::bind(squatter, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(squatter, 1), 0);
    // The manager is told why, with the system's words.
    Manage(QVTag::OpenStreamLinkRequest);
    EXPECT_FALSE(m_Server->GetRelay().HasManagerLink());
    const Strings refused = Reply(m_Manager);
    ASSERT_EQ(refused.size(), 4u);
    EXPECT_EQ(refused[0], QVTag::Acknowledgement);
    EXPECT_EQ(refused[1], "301");
    EXPECT_EQ(refused[2], "The stream link could not be opened");
    EXPECT_FALSE(refused[3].empty());
    EXPECT_TRUE(LogHas("Error opening stream link: " + refused[3]));
    ::close(squatter);

    // The shutdown closes a link that is still open, and says so.
    Manage(QVTag::OpenStreamLinkRequest);
    ASSERT_EQ(Reply(m_Manager), Strings{QVTag::Acknowledgement});
    m_Server->Shutdown();
    EXPECT_FALSE(m_Server->GetRelay().HasManagerLink());
    EXPECT_FALSE(m_Server->GetRelay().IsListening());
    EXPECT_TRUE(LogHas("Closed the stream link: the server is stopping"));
}

TEST_F(ManagementFixture, OpenRequestAcknowledgesOnceAndAcceptsTheManager)
{
    MakeServer();
    Manage(QVTag::OpenStreamLinkRequest);
    ASSERT_EQ(Reply(m_Manager), Strings{QVTag::Acknowledgement});
    // A second open while the link exists gets no acknowledgement.
    Manage(QVTag::OpenStreamLinkRequest);
    EXPECT_TRUE(NothingComes(m_Manager));
    const int fd = ConnectFrom("127.0.0.1", m_Server->GetPort());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(ServeWhile([this] { return m_Server->GetRelay().IsListening(); }));
    ASSERT_TRUE(m_Server->GetRelay().HasManagerLink());
    // Closing twice is harmless.
    Manage(QVTag::CloseStreamLinkRequest);
    Manage(QVTag::CloseStreamLinkRequest);
    m_Server->Serve(0);
    EXPECT_FALSE(m_Server->GetRelay().HasManagerLink());
    EXPECT_EQ(ReadToEnd(fd), "");
    ::close(fd);
    EXPECT_TRUE(NothingComes(m_Manager));
}

// A connection still queued when the link stops listening is taken and refused
// with a log line, not turned away unseen by the system.
TEST_F(ManagementFixture, AConnectionQueuedWhenTheLinkStopsListeningIsLogged)
{
    MakeServer();
    Manage(QVTag::OpenStreamLinkRequest);
    ASSERT_EQ(Reply(m_Manager), Strings{QVTag::Acknowledgement});
    const int stranger = ConnectFrom("127.0.0.2", m_Server->GetPort());
    ASSERT_GE(stranger, 0);
    // A step reads no connection: the close stops the listening with it queued.
    Manage(QVTag::CloseStreamLinkRequest);
    m_Server->Step();
    EXPECT_FALSE(m_Server->GetRelay().IsListening());
    EXPECT_TRUE(LogHas("Refused stream link connection from an unexpected address"));
    ::close(stranger);
}

TEST_F(ManagementFixture, UnknownTagsLeaveNoTrace)
{
    MakeServer();
    const std::vector<std::string> before = LogLines();
    Manage("Nonsense", {"1", "2"});
    Manage(QVTag::SessionStart, StartArguments("X"));
    EXPECT_TRUE(NothingComes(m_Manager));
    EXPECT_EQ(LogLines(), before);
    EXPECT_EQ(m_Server->GetClients().GetCount(), 0);
}

// A long status reply goes out in bursts while the server keeps answering: its
// first burst at once, the rest as the run loop calls for them, the end marker
// after the last record, a PING between them answered at once, and a record for
// every client the header counted.
TEST_F(ManagementFixture, ALongStatusReplyGoesInBurstsAndPingsAreAnsweredMeanwhile)
{
    MakeServer();
    const int kClients = 1000;
    for (int i = 1; i <= kClients; ++i)
        ASSERT_EQ(AdmitSilent(0, static_cast<uint32_t>(i)), i);
    Manage(QVTag::StatusRequest, {}, 5);
    std::vector<Strings> replies = Received(m_Manager);
    ASSERT_GT(replies.size(), 1u);
    EXPECT_EQ(replies[0][3], std::to_string(kClients));
    EXPECT_LT(replies.size(), static_cast<size_t>(kClients));
    EXPECT_NE(replies.back()[0], QVTag::Acknowledgement);

    // A client that leaves meanwhile still gets the record the header counted.
    m_Server->HandleExit(SilentAddress(kClients / 2));
    ASSERT_EQ(Client(kClients / 2), nullptr);
    RawUdpPeer pinger;
    ASSERT_TRUE(pinger.Send({QVTag::Ping}, ServerEndpoint()));
    ASSERT_TRUE(m_Server->WaitForDatagram(kReplyWaitMs));
    m_Server->ReadWaitingDatagrams();
    EXPECT_EQ(Reply(pinger),
              (Strings{QVTag::Ping, QVProtocol::kProtocolVersionText, QVProtocol::kProtocolVersionText}));

    // The run loop's part: wait as long as it is told, then send what is due.
    for (int turn = 0; turn < 100 && replies.back()[0] != QVTag::Acknowledgement; ++turn)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_Server->LimitWait(50)));
        m_Server->SendDueStatusRecords();
        for (Strings& reply : Received(m_Manager, 0))
            replies.push_back(std::move(reply));
    }
    ASSERT_EQ(replies.back(), Strings{QVTag::Acknowledgement});
    ASSERT_EQ(replies.size(), static_cast<size_t>(kClients) + 2);
    for (int i = 1; i <= kClients; ++i)
        ASSERT_EQ(replies[static_cast<size_t>(i)][1], std::to_string(i));
    EXPECT_EQ(m_Server->LimitWait(50), 50);
}

// A reply that gives way ends at once with the server's reason, never in silence:
// to a newer manager's request (the oldest of those in flight gives way), and to
// the server's stop. Records of the other replies still all arrive.
TEST_F(ManagementFixture, AStatusReplyThatGivesWayEndsWithTheReason)
{
    MakeServer();
    const int kClients = 1000;
    for (int i = 1; i <= kClients; ++i)
        ASSERT_EQ(AdmitSilent(0, static_cast<uint32_t>(i)), i);
    // One more manager than the server serves at once.
    std::vector<std::unique_ptr<RawUdpPeer>> managers;
    for (int i = 0; i < 5; ++i)
    {
        managers.push_back(std::make_unique<RawUdpPeer>());
        m_Server->DispatchManagementMessage(5, AddressOf(*managers.back()), QVTag::StatusRequest, {});
    }
    const auto ending = [](const std::vector<Strings>& replies) {
        return replies.empty() ? Strings() : replies.back();
    };
    const std::vector<Strings> first = Received(*managers[0]);
    ASSERT_EQ(ending(first).size(), 4u);
    EXPECT_EQ(ending(first)[0], QVTag::Acknowledgement);
    EXPECT_EQ(ending(first)[1], "301");
    EXPECT_EQ(ending(first)[2], "The status reply was cut short: a newer status request took its place");
    EXPECT_EQ(ending(first)[3], "128 of 1000 client records sent");

    // The others, read as they come (a burst at a time fits the peers' buffers).
    std::vector<std::vector<Strings>> others(4);
    for (int turn = 0; turn < 100 && ending(others[2]) != Strings{QVTag::Acknowledgement}; ++turn)
    {
        for (size_t i = 0; i < others.size(); ++i)
            for (Strings& reply : Received(*managers[i + 1], 0))
                others[i].push_back(std::move(reply));
        std::this_thread::sleep_for(std::chrono::milliseconds(m_Server->LimitWait(50)));
        m_Server->SendDueStatusRecords();
    }
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(ending(others[i]), Strings{QVTag::Acknowledgement});
        EXPECT_EQ(others[i].size(), static_cast<size_t>(kClients) + 2);
    }
    // A reply under way when the server stops.
    RawUdpPeer late;
    m_Server->DispatchManagementMessage(6, AddressOf(late), QVTag::StatusRequest, {});
    m_Server->Shutdown();
    const std::vector<Strings> last = Received(late);
    ASSERT_EQ(ending(last).size(), 4u);
    EXPECT_EQ(ending(last)[1], "301");
    EXPECT_EQ(ending(last)[2], "The status reply was cut short: the server stopped");
}

} // namespace
