/*
 * Exercises QuorvisSettings together with a Preferences store. Values enter the store through Save
 * or as TreeNode children put straight under its root, Load turns them into settings, and the
 * tests look at the getters, the load notes and CanAccess. Stored address patterns get the closest
 * look: CompareAddressPattern, which works on text, is the reference for what ReadStoredPattern
 * makes of an entry and for the answers CanAccess gives to numeric addresses.
 */
#include "Protocol/QuorvisSettings.h"
#include "Utils/Preferences.h"
#include "Utils/TreeNode.h"

#include <gtest/gtest.h>

#include <memory>

using Kind = QuorvisSettings::AccessKind;
using Strings = std::vector<std::string>;

namespace {
// Thirty-two lower-case hexadecimal digits. The bad-value rows below use one digit fewer and one
// more, and both read as no password.
const char kDigest[] = "0123456789abcdef0123456789abcdef";

// A machine-scope store of the server's settings; QV_PREFS_DIR keeps it in the
// test's own folder.
std::unique_ptr<Preferences> OpenStore()
{
    return std::make_unique<Preferences>(Kel::String(L"Vorn"), Kel::String(L"Quorvis"), Kel::String(L"Server"), false,
                                         Kel::String(L"com.vorn.quorvis.tests"));
}

// Changes the tree in memory; the tests pass the same store to Load without a Save in between.
// Nothing here deletes the node after it is handed over.
void Put(TreeNode* root, const wchar_t* key, const wchar_t* value)
{
    root->AddChild(new TreeNode(Kel::String(key), Kel::String(value)));
}

// The address as the server writes a sender: dotted, with a port in parentheses.
std::string SenderText(uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF) + "(4000)";
}

void PutList(TreeNode* root, const wchar_t* key, const std::vector<const wchar_t*>& values)
{
    // A list is one node with a child per pattern. Without values the node is still added, empty,
    // as the "no entry" row below needs.
    TreeNode* node = new TreeNode(Kel::String(key));
    for (const wchar_t* v : values)
        node->AddChild(new TreeNode(Kel::String(L"Entry"), Kel::String(v)));
    root->AddChild(node);
}
} // namespace

TEST(QuorvisSettingsStore, SaveAndLoadRoundTrip)
{
    {
        // The inner block destroys this store before the second one is opened, so the values
        // checked below must come from what Save wrote.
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
    // The local host stands here once: a list that went through SetAccessList, Save and Load must
    // not gain a second one.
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

// Needs a folder into which no settings were saved, because stored values would take the place of
// the defaults.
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

// Text that is no number or is out of range gives way to the default: timeout "0" gives 300, port
// "70000" gives 7312, verbosity "abc" gives 1. The row of good values proves that the nodes are
// read at all, since defaults alone would satisfy the other rows. A stored verbosity of "-5"
// becomes the default 1, whereas SetVerbosity turns a negative number into 0.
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
        // The flag is on for a stored 2 as well, not just for 1.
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

// A stored entry keeps what it matched when an older server wrote it (up to its
// first "*" or port): a port is dropped, a number after a "*" is dropped in a block
// list (which still blocks what it blocked) and the entry not read in an allow list
// (which never lets in more than it names); a note says each and how. A client
// allow list of which nothing is read holds the local host, never every address.
TEST(QuorvisSettingsStore, StoredPatternsKeepTheirMeaningAndTheServerSaysHow)
{
    auto store = OpenStore();
    TreeNode* root = store->GetRootNode();
    PutList(root, L"ClientAccess", {L"127.0.0.5:9", L"evil.example.com", L"*.0.0.9", L"10.2.*.*"});
    PutList(root, L"ManagerAccess", {L"127.0.0.1; rm -rf", L"10.0.0.1(7312)"});
    PutList(root, L"ClientBlock", {L"", L"10.1.1.1(80)", L"10.3.*.4", L"10.1.1.1"});
    PutList(root, L"ManagerBlock", {L"*.1.2.3:7312"});
    QuorvisSettings s;
    s.Load(*store);
    // One readable entry is enough for the list to stand as stored: the local host is not put in
    // front, as SetAccessList would do.
    EXPECT_EQ(*s.GetAccessList(Kind::ALLOW_CLIENT), (Strings{"127.0.0.5", "10.2.*.*"}));
    EXPECT_EQ(*s.GetAccessList(Kind::ALLOW_MANAGE), (Strings{"10.0.0.1"}));
    EXPECT_EQ(*s.GetAccessList(Kind::BLOCK_CLIENT), (Strings{"10.1.1.1", "10.3.*.*", "10.1.1.1"}));
    EXPECT_EQ(*s.GetAccessList(Kind::BLOCK_MANAGE), (Strings{"*.*.*.*"}));
    const struct
    {
        uint32_t address;
        bool client;
    } gate[] = {{0x7F000005, true},  {0x0A020304, true},  {0x0A010101, false},
                {0x0A030909, false}, {0x0A000009, false}, {0x7F000001, false}};
    for (const auto& g : gate)
    {
        SCOPED_TRACE(g.address);
        EXPECT_EQ(g.client, s.CanAccess(g.address, Kind::ALLOW_CLIENT));
    }
    // The order counts: clients before managers, and the allow list before the block list. Entries
    // that are no pattern, such as the host name and the empty one, leave no note here. An entry
    // with both a star and a port gets one note, about the star.
    EXPECT_EQ((Strings{"The stored ALLOWED_CLIENTS entry \"127.0.0.5:9\" is read as \"127.0.0.5\": its port was never "
                       "compared, so it still matches 127.0.0.5 from any port.",
                       "The stored ALLOWED_CLIENTS entry \"*.0.0.9\" is not read: a number after a * was never "
                       "compared, so it matched every address, more than it names, and an allow list lets in only "
                       "what its entries name.",
                       "The stored BLOCKED_CLIENTS entry \"10.1.1.1(80)\" is read as \"10.1.1.1\": its port was never "
                       "compared, so it still matches 10.1.1.1 from any port.",
                       "The stored BLOCKED_CLIENTS entry \"10.3.*.4\" is read as \"10.3.*.*\": a number after a * was "
                       "never compared, so it still matches 10.3.*.*.",
                       "The stored ALLOWED_MANAGERS entry \"10.0.0.1(7312)\" is read as \"10.0.0.1\": its port was "
                       "never compared, so it still matches 10.0.0.1 from any port.",
                       "The stored BLOCKED_MANAGERS entry \"*.1.2.3:7312\" is read as \"*.*.*.*\": a number after a * "
                       "was never compared, so it still matches every address."}),
              s.GetLoadNotes());

    // Entries none of which is read: the local host, and a note; no entry stored at
    // all: every address, as ever.
    const struct
    {
        const char* name;
        std::vector<const wchar_t*> stored;
        Strings read;
        // In the first row each of the two unread entries has its note, and a third tells that
        // nothing was read. "host" and "10..1" are no patterns and get none of their own, which
        // leaves just that last note. The two ports give one note each.
        size_t notes;
    } lists[] = {
        {"allow entries that matched more than they name", {L"*.0.0.9", L"10.*.0.1"}, {"127.0.0.1"}, 3},
        {"no patterns", {L"host", L"10..1"}, {"127.0.0.1"}, 1},
        {"ports only", {L"10.0.0.1:80", L"10.0.0.2(80)"}, {"10.0.0.1", "10.0.0.2"}, 2},
        {"no entry", {}, {"127.0.0.1", "*.*.*.*"}, 0},
    };
    for (const auto& l : lists)
    {
        SCOPED_TRACE(l.name);
        auto other = OpenStore();
        PutList(other->GetRootNode(), L"ClientAccess", l.stored);
        QuorvisSettings read;
        read.Load(*other);
        EXPECT_EQ(*read.GetAccessList(Kind::ALLOW_CLIENT), l.read);
        EXPECT_EQ(read.GetLoadNotes().size(), l.notes);
    }
}

// The oracle: what an older server matched with an entry, the text comparison up to
// its first "*" or port. A block entry is read to match exactly that; an allow
// entry matches that or nothing, never more.
TEST(QuorvisSettingsStore, AStoredEntryMatchesWhatItMatchedWhenWritten)
{
    const char* stored[] = {"10.1.1.1(80)", "10.1.1.1:7312", "10.1.*.*:80", "10.*.0.1", "*.1.2.3",
                            "1.*.*.5:80",   "10.3.*.4(9)",   "10",          "10.1.1.1", "*",
                            "010.1.1.1:80"};
    const uint32_t addresses[] = {0x0A010101, 0x0A010102, 0x0A010A0A, 0x0A000001, 0x0A030904,
                                  0x01020305, 0x01010203, 0x7F000001, 0xFFFFFFFF, 0x00000000};
    for (const char* pattern : stored)
        for (const Kind kind : {Kind::ALLOW_CLIENT, Kind::BLOCK_CLIENT, Kind::ALLOW_MANAGE, Kind::BLOCK_MANAGE})
        {
            SCOPED_TRACE(std::string(pattern) + " in kind " + std::to_string(kind));
            const QuorvisSettings::StoredReading reading = QuorvisSettings::ReadStoredPattern(pattern, kind);
            ASSERT_NE(reading.outcome, QuorvisSettings::StoredReading::INVALID);
            const bool read = reading.outcome != QuorvisSettings::StoredReading::NOT_READ;
            EXPECT_TRUE(!read || QuorvisSettings::IsSettableAddressPattern(reading.pattern));
            const bool block = kind == Kind::BLOCK_CLIENT || kind == Kind::BLOCK_MANAGE;
            // A block entry has to be read in some form, because dropping it would let in
            // addresses it used to keep out.
            EXPECT_TRUE(read || !block);
            for (const uint32_t address : addresses)
            {
                const std::string text = SenderText(address);
                const bool before = QuorvisSettings::CompareAddressPattern(pattern, text) == 0;
                const bool now = read && QuorvisSettings::CompareAddressPattern(reading.pattern, text) == 0;
                SCOPED_TRACE(text);
                if (block)
                    EXPECT_EQ(before, now);
                else
                    EXPECT_TRUE(before || !now);
            }
        }
}

// The server's gate reads addresses as numbers: it must agree with the text
// comparison for every stored pattern.
TEST(QuorvisSettingsStore, TheNumericGateAgreesWithTheTextComparison)
{
    auto store = OpenStore();
    TreeNode* root = store->GetRootNode();
    PutList(root, L"ClientAccess", {L"10.*.0.1", L"10.9", L"192.168.1", L"172.16.5.9"});
    // On loading, "*.1.2.3" becomes "*.*.*.*" in a block list, so both forms of CanAccess refuse
    // the clients until the list is cleared at the end.
    PutList(root, L"ClientBlock", {L"10.9.*.*", L"*.1.2.3"});
    PutList(root, L"ManagerAccess", {L"10.*.*.*", L"127.0.0.1"});
    PutList(root, L"ManagerBlock", {L"127.0.*.*", L"10.0.0.7"});
    QuorvisSettings s;
    s.Load(*store);
    const uint32_t addresses[] = {0x0A000001, 0x0A010203, 0x0A090001, 0x0A000007, 0xC0A80105, 0xC0A80205,
                                  0xAC100509, 0xAC10050A, 0x7F000001, 0x7F000002, 0x01010203, 0xFFFFFFFF};
    for (const uint32_t address : addresses)
    {
        const std::string text = SenderText(address);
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
