#pragma once

// The base of the tests that run the real Quorvis program: it starts in the test's
// temporary environment on a free port and is spoken to by raw UDP peers.
// QUORVIS_BINARY is the program's path, given by the test's build rule.
#include "Protocol/QVMessageTags.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/RawUdpPeer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

class QuorvisProgramTest : public ::testing::Test
{
protected:
    using Strings = std::vector<std::string>;
    static constexpr int kAnswerWaitMs = 5000;

    void StartServer(const Strings& arguments = {})
    {
        ASSERT_TRUE(m_Server.Start(arguments)) << m_Server.Stdout() << m_Server.Stderr();
    }

    // Sends the message and returns the strings of the first answer with the tag.
    Strings Ask(TestSupport::RawUdpPeer& peer, const Strings& message, const std::string& answerTag)
    {
        return peer.Ask(message, m_Server.Endpoint(), answerTag, kAnswerWaitMs);
    }

    // Admits the peer; its client id, empty when it was not admitted.
    std::string Join(TestSupport::RawUdpPeer& peer, const std::string& uid)
    {
        const Strings reply = Ask(peer, TestSupport::SessionStartMessage(uid), QVTag::SessionReply);
        return reply.size() == 2 ? reply[1] : std::string();
    }

    TestSupport::QuorvisServerRunner m_Server{QUORVIS_BINARY};
};
