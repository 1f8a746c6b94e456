#pragma once

// What the tests that run the real Quorvis program share: the names they use,
// their answer wait, the teacher's digest, and the fixture whose server starts in
// the test's temporary environment on a free port and is spoken to by raw UDP
// peers and the command line. QUORVIS_BINARY is the program's path, given by the
// test's build rule.
#include "Protocol/QVMessageTags.h"
#include "TestSupport/ProgramRunner.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/RawTcpLink.h"
#include "TestSupport/RawUdpPeer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using TestSupport::Datagram;
using TestSupport::ProgramRun;
using TestSupport::QuorvisServerRunner;
using TestSupport::RawTcpListener;
using TestSupport::RawTcpStream;
using TestSupport::RawUdpPeer;
using TestSupport::RunningProgram;
using TestSupport::RunProgram;
using TestSupport::SessionStartMessage;
using Strings = std::vector<std::string>;

// An answer the server gives at once, with room for the sanitizer build and a
// loaded machine.
inline constexpr int kReplyWaitMs = 5000;
// MD5 of "secret": what the server stores and a teacher presents.
inline constexpr char kDigest[] = "5ebe2294ecd0e0f08eab7690d2a6ee69";

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class QuorvisProgramTest : public ::testing::Test
{
protected:
    void StartServer(const Strings& arguments = {})
    {
        ASSERT_TRUE(m_Server.Start(arguments)) << m_Server.Stdout() << m_Server.Stderr();
    }

    // Sends the message and returns the strings of the first answer with the tag.
    Strings Ask(TestSupport::RawUdpPeer& peer, const Strings& message, const std::string& answerTag)
    {
        return peer.Ask(message, m_Server.Endpoint(), answerTag, kReplyWaitMs);
    }

    // "127.0.0.1:port": the server as the command line names it.
    std::string ServerText() const { return "127.0.0.1:" + std::to_string(m_Server.Port()); }
    // The program run as a management tool, with the environment's entries given ("NAME=value").
    ProgramRun Run(const Strings& arguments, const Strings& environment = {})
    {
        return RunProgram(QUORVIS_BINARY, arguments, environment);
    }

    // Admits the peer; its client id, empty when it was not admitted.
    std::string Join(TestSupport::RawUdpPeer& peer, const std::string& uid)
    {
        const Strings reply = Ask(peer, TestSupport::SessionStartMessage(uid), QVTag::SessionReply);
        return reply.size() == 2 ? reply[1] : std::string();
    }

    TestSupport::QuorvisServerRunner m_Server{QUORVIS_BINARY};
};
