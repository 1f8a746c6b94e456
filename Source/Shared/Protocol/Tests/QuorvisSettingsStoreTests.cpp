#include "Protocol/QuorvisSettings.h"
#include "Utils/Preferences.h"
#include "Utils/TreeNode.h"

#include <gtest/gtest.h>

#include <memory>

using Kind = QuorvisSettings::AccessKind;
using Strings = std::vector<std::string>;

namespace {
const char kDigest[] = "0123456789abcdef0123456789abcdef";

// A machine-scope store of the server's settings; QV_PREFS_DIR keeps it in the
// test's own folder.
std::unique_ptr<Preferences> OpenStore()
{
    return std::make_unique<Preferences>(Kel::String(L"Vorn"), Kel::String(L"Quorvis"), Kel::String(L"Server"), false,
                                         Kel::String(L"com.vorn.quorvis.tests"));
}

void Put(TreeNode* root, const wchar_t* key, const wchar_t* value)
{
    root->AddChild(new TreeNode(Kel::String(key), Kel::String(value)));
}

void PutList(TreeNode* root, const wchar_t* key, const std::vector<const wchar_t*>& values)
{
    TreeNode* node = new TreeNode(Kel::String(key));
    for (const wchar_t* v : values)
        node->AddChild(new TreeNode(Kel::String(L"Entry"), Kel::String(v)));
    root->AddChild(node);
}
} // namespace

TEST(QuorvisSettingsStore, SaveAndLoadRoundTrip)
{
    {
        auto store = OpenStore();
        QuorvisSettings s;
        ASSERT_TRUE(s.SetAccessList({"10.0.*.*", "10.1.2.3"}, Kind::ALLOW_CLIENT));
        ASSERT_TRUE(s.SetAccessList({"10.0.0.9"}, Kind::BLOCK_CLIENT));
        ASSERT_TRUE(s.SetAccessList({"192.168.1.*"}, Kind::ALLOW_MANAGE));
        ASSERT_TRUE(s.SetAccessList({}, Kind::BLOCK_MANAGE));
        s.SetPort(9100);
        s.SetTimeout(120);
        s.SetVerbosity(3);
        s.SetIdentifyReconnectingClients(true);
        s.SetPassword(kDigest);
        ASSERT_TRUE(s.Save(*store));
        // Saving again replaces the entries instead of adding to them.
        ASSERT_TRUE(s.SetAccessList({"10.0.0.8"}, Kind::BLOCK_CLIENT));
        ASSERT_TRUE(s.Save(*store));
    }
    auto store = OpenStore();
    ASSERT_TRUE(store->IsLoaded());
    QuorvisSettings r;
    r.Load(*store);
    EXPECT_EQ(*r.GetAccessList(Kind::ALLOW_CLIENT), (Strings{"127.0.0.1", "10.0.*.*", "10.1.2.3"}));
    EXPECT_EQ(*r.GetAccessList(Kind::BLOCK_CLIENT), (Strings{"10.0.0.8"}));
    EXPECT_EQ(*r.GetAccessList(Kind::ALLOW_MANAGE), (Strings{"127.0.0.1", "192.168.1.*"}));
    EXPECT_TRUE(r.GetAccessList(Kind::BLOCK_MANAGE)->empty());
    EXPECT_EQ(r.GetPort(), 9100);
    EXPECT_EQ(r.GetTimeout(), 120);
    EXPECT_EQ(r.GetVerbosity(), 3);
    EXPECT_TRUE(r.GetIdentifyReconnectingClients());
    EXPECT_EQ(r.GetPassword(), kDigest);
}

TEST(QuorvisSettingsStore, EmptyStoreLoadsTheDefaults)
{
    auto store = OpenStore();
    QuorvisSettings s;
    s.Load(*store);
    EXPECT_EQ(*s.GetAccessList(Kind::ALLOW_CLIENT), (Strings{"127.0.0.1", "*.*.*.*"}));
    EXPECT_EQ(*s.GetAccessList(Kind::ALLOW_MANAGE), (Strings{"127.0.0.1"}));
    EXPECT_TRUE(s.HasAccessSettings());
    EXPECT_EQ(s.GetPort(), 7312);
    EXPECT_EQ(s.GetTimeout(), 300);
    EXPECT_EQ(s.GetVerbosity(), 1);
    EXPECT_FALSE(s.GetIdentifyReconnectingClients());
    EXPECT_EQ(s.GetPassword(), ""); // no built-in password
}

TEST(QuorvisSettingsStore, BadStoredValuesReadSafely)
{
    struct Case
    {
        const wchar_t* timeout;
        const wchar_t* port;
        const wchar_t* verbosity;
        const wchar_t* password;
        int expectTimeout, expectPort, expectVerbosity;
        const char* expectPassword;
    } cases[] = {
        {L"-5", L"0", L"-5", L"0123456789abcdef0123456789abcde", 300, 7312, 1, ""},
        {L"0", L"70000", L"abc", L"0123456789abcdef0123456789abcdef0", 300, 7312, 1, ""},
        {L"45", L"8000", L"4", L"0123456789abcdef0123456789abcdef", 45, 8000, 4, kDigest},
        {L"x", L"-1", L"", L"", 300, 7312, 1, ""},
    };
    for (const auto& c : cases)
    {
        auto store = OpenStore();
        TreeNode* root = store->GetRootNode();
        Put(root, L"Timeout", c.timeout);
        Put(root, L"Port", c.port);
        Put(root, L"Verbosity", c.verbosity);
        Put(root, L"Password", c.password);
        Put(root, L"IdentifyReconnectingClients", L"2");
        QuorvisSettings s;
        s.Load(*store);
        SCOPED_TRACE(c.expectTimeout);
        EXPECT_EQ(s.GetTimeout(), c.expectTimeout);
        EXPECT_EQ(s.GetPort(), c.expectPort);
        EXPECT_EQ(s.GetVerbosity(), c.expectVerbosity);
        EXPECT_EQ(s.GetPassword(), c.expectPassword);
        EXPECT_TRUE(s.GetIdentifyReconnectingClients());
    }
}

// A stored entry is read by the rule a set one follows: one the rule refuses is not
// read, and a note says which, why, and what older servers matched with it (a block
// "*.1.2.3" shut every client out, an allow "*.0.0.9" let every client in).
TEST(QuorvisSettingsStore, StoredPatternsAreReadByTheRuleOfSetOnes)
{
    auto store = OpenStore();
    TreeNode* root = store->GetRootNode();
    PutList(root, L"ClientAccess", {L"10.1.1.1", L"evil.example.com", L"10.2.*.*", L"*.0.0.9"});
    PutList(root, L"ManagerAccess", {L"127.0.0.1; rm -rf"});
    PutList(root, L"ClientBlock", {L"", L"10.1.1.1(80)", L"*.1.2.3", L"10.2.0.7"});
    QuorvisSettings s;
    s.Load(*store);
    EXPECT_EQ(*s.GetAccessList(Kind::ALLOW_CLIENT), (Strings{"10.1.1.1", "10.2.*.*"}));
    // Nothing valid left for managers: the local host only.
    EXPECT_EQ(*s.GetAccessList(Kind::ALLOW_MANAGE), (Strings{"127.0.0.1"}));
    EXPECT_EQ(*s.GetAccessList(Kind::BLOCK_CLIENT), (Strings{"10.2.0.7"}));
    const struct
    {
        uint32_t address;
        bool client;
    } gate[] = {{0x0A010101, true}, {0x0A020304, true}, {0x0A020007, false}, {0x7F000005, false}, {0x7F000009, false},
                {0x01010203, false}};
    for (const auto& g : gate)
    {
        SCOPED_TRACE(g.address);
        EXPECT_EQ(g.client, s.CanAccess(g.address, Kind::ALLOW_CLIENT));
    }
    EXPECT_EQ((Strings{"The stored ALLOWED_CLIENTS entry \"*.0.0.9\" is not read: A number after a * is never "
                       "compared: matching stops at the first *. Before, it matched every address.",
                       "The stored BLOCKED_CLIENTS entry \"10.1.1.1(80)\" is not read: A port is never compared: the "
                       "access lists match addresses only, so a pattern has no :port. Before, it matched 10.1.1.1 "
                       "from any port.",
                       "The stored BLOCKED_CLIENTS entry \"*.1.2.3\" is not read: A number after a * is never "
                       "compared: matching stops at the first *. Before, it matched every address."}),
              s.GetLoadNotes());
}

// The server's gate reads addresses as numbers: it must agree with the text
// comparison for every stored pattern.
TEST(QuorvisSettingsStore, TheNumericGateAgreesWithTheTextComparison)
{
    auto store = OpenStore();
    TreeNode* root = store->GetRootNode();
    PutList(root, L"ClientAccess", {L"10.*.0.1", L"10.9", L"192.168.1", L"172.16.5.9"});
    PutList(root, L"ClientBlock", {L"10.9.*.*", L"*.1.2.3"});
    PutList(root, L"ManagerAccess", {L"10.*.*.*", L"127.0.0.1"});
    PutList(root, L"ManagerBlock", {L"127.0.*.*", L"10.0.0.7"});
    QuorvisSettings s;
    s.Load(*store);
    const uint32_t addresses[] = {0x0A000001, 0x0A010203, 0x0A090001, 0x0A000007, 0xC0A80105, 0xC0A80205,
                                  0xAC100509, 0xAC10050A, 0x7F000001, 0x7F000002, 0x01010203, 0xFFFFFFFF};
    for (const uint32_t address : addresses)
    {
        const std::string text = std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
                                 std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF) +
                                 "(4000)";
        SCOPED_TRACE(text);
        for (const Kind kind : {Kind::ALLOW_CLIENT, Kind::ALLOW_MANAGE, Kind::BLOCK_CLIENT})
            EXPECT_EQ(s.CanAccess(address, kind), s.CanAccess(text, kind));
    }
    EXPECT_TRUE(s.CanAccess(0x7F000001u, Kind::ALLOW_MANAGE));
    EXPECT_FALSE(s.CanAccess(0x7F000002u, Kind::ALLOW_MANAGE));
    // A change through the setters is seen at once.
    ASSERT_TRUE(s.SetAccessList({}, Kind::BLOCK_CLIENT));
    EXPECT_TRUE(s.CanAccess(0x0A090001u, Kind::ALLOW_CLIENT));
}
