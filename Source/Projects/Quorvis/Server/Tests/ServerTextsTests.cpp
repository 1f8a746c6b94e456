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
    EXPECT_EQ(EscapeControlCharacters("a\tb\x7F\n"), "a\\x09b\\x7F\\x0A");
    EXPECT_EQ(EscapeControlCharacters("a\nb\r", true), "a\nb\\x0D");
    EXPECT_EQ(EscapeControlCharacters("caf\xC3\xA9"), "caf\xC3\xA9");
}

} // namespace
