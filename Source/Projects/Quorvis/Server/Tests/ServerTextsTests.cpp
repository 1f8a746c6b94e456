/*
 * Checks the server's text helpers on literal input, with no server started. Fixed names and the
 * split of an address into host and port come first. Text from a peer then gets two separate
 * treatments: a cut to a byte limit that keeps characters whole, and an escape that makes control
 * characters and bad bytes visible.
 */
#include "Projects/Quorvis/Server/QuorvisPeerText.h"
#include "Projects/Quorvis/Server/QuorvisTexts.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "Utils/PreferenceText.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerTextsTest, VersionTextsAndNames)
{
    EXPECT_EQ(GetLogHeader(), "Marovant Quorvis 7.1.0 build 54");
    EXPECT_EQ(GetVersionText(), "7.1.0 build 54 For use with Marovant 7 only\n");
    EXPECT_EQ(PreferenceText::ToUtf8(QuorvisNames::ProductName()), "Marovant 7 Quorvis");
    // The test runner writes the settings where the server reads them.
    EXPECT_EQ(PreferenceText::ToUtf8(QuorvisNames::BundleIdentifier()), TestSupport::kServerPreferenceDomain);
    EXPECT_EQ(PreferenceText::ToUtf8(Kel::String(QuorvisNames::kPreferencesKey)), TestSupport::kServerPreferenceKey);
}

TEST(ServerTextsTest, SplitHostAndPort)
{
    // 7312 is the default the caller passes. Port 9 is a number and still gives way to it, while
    // 1000 is taken; the host ends at the colon either way.
    struct Case
    {
        const char* text;
        const char* host;
        uint16_t port;
    };
    const Case cases[] = {
        {"127.1.5.8", "127.1.5.8", 7312},
        {"127.0.0.1:1000", "127.0.0.1", 1000},
        {"127.0.0.1:9", "127.0.0.1", 7312},
        {"127.0.0.1:", "127.0.0.1", 7312},
    };
    for (const Case& c : cases)
    {
        std::string host;
        // No case expects 0, so a port left unset fails.
        uint16_t port = 0;
        SplitHostAndPort(c.text, 7312, host, port);
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

TEST(ServerTextsTest, PeerTextsAreCutOnUtf8BoundariesAndEscaped)
{
    EXPECT_EQ(CutAtUtf8Boundary("abc", 255), "abc");
    EXPECT_EQ(CutAtUtf8Boundary(std::string(300, 'a')).size(), 255u);
    // A three-byte character that would straddle the limit goes whole.
    EXPECT_EQ(CutAtUtf8Boundary("ab\xE2\x82\xAC", 4), "ab");
    EXPECT_EQ(CutAtUtf8Boundary("ab\xE2\x82\xAC", 5), "ab\xE2\x82\xAC");
    // Bad sequences become U+FFFD before a kept text is cut.
    EXPECT_EQ(KeptPeerText("PC\xFF"), "PC\xEF\xBF\xBD");
    // The replacement takes three bytes, 254 + 3 = 257, so it goes whole and 254 remain.
    EXPECT_EQ(KeptPeerText(std::string(254, 'n') + "\xFF"), std::string(254, 'n'));

    struct Case
    {
        const char* name;
        std::string text;
        bool keepLineEnds;
        std::string escaped;
    };
    const Case cases[] = {
        {"C0 controls and DEL", "a\tb\x7F\n", false, "a\\x09b\\x7F\\x0A"},
        {"line ends kept", "a\nb\r", true, "a\nb\\x0D"},
        {"text in every width", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", false,
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
        {"C1 controls",
         "a\xC2\x85"
         "b\xC2\x9F",
         false, "a\\u0085b\\u009F"},
        {"bidirectional controls", "\xE2\x80\xAEgpj.exe\xE2\x81\xA6x\xE2\x81\xA9", false,
         "\\u202Egpj.exe\\u2066x\\u2069"},
        {"next to them, allowed", "\xC2\xA0\xE2\x80\xA9\xE2\x81\xAA", false, "\xC2\xA0\xE2\x80\xA9\xE2\x81\xAA"},
        {"bad bytes, byte by byte", "x\xFFy\xC0\xAF\xE2\x82", false, "x\\xFFy\\xC0\\xAF\\xE2\\x82"},
        {"an encoded surrogate", "\xED\xA0\x80", false, "\\xED\\xA0\\x80"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EscapeControlCharacters(c.text, c.keepLineEnds), c.escaped);
    }
}

} // namespace
