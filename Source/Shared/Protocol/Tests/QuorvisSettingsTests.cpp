/*
 * Tests QuorvisSettings in memory, without a store, and the name tables for server variables and
 * states. The static pattern functions are checked first on their own terms, by tables of
 * patterns; the access lists are then filled through SetAccessList and AddToAccessList and
 * questioned through CanAccess. Each test builds its own settings object, but within a test the
 * steps build on one another, so moving a call can change later expectations.
 */
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisSettings.h"

#include <gtest/gtest.h>

using Kind = QuorvisSettings::AccessKind;

TEST(QuorvisSettings, CompareAddressPatternTable)
{
    struct Case
    {
        const char* pattern;
        const char* address;
        int result;
    } cases[] = {
        {"127.0.0.1", "127.0.0.2", -1},        {"127.0.0.1", "126.0.0.1", 1},
        {"172.16.1.*", "172.16.1.6", 0},       {"172.16.*.*", "172.16.1.6", 0},
        {"*.*.*.*", "172.16.1.6", 0},          {"*", "172.16.1.6", 0},
        {"172.16.1.*", "172.16.2.4", -1},      {"172.16.1.*", "172.16.1.6(2062)", 0},
        {"172.16.1.6(2062)", "172.16.1.*", 0}, {"*", "172.16.1.6(2062)", 0},
        {"10.0.0.5", "10.0.0.42", -37},        {"172.*.1.3", "172.9.9.9", 0},
        {"10.0.0.5:80", "10.0.0.5(9999)", 0},  {"", "10.0.0.5", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuorvisSettings::CompareAddressPattern(c.pattern, c.address), c.result)
            << c.pattern << " vs " << c.address;
}

TEST(QuorvisSettings, CanAccessFollowsAllowAndBlockLists)
{
    QuorvisSettings s;
    // Empty lists let nobody in, not even the local host.
    EXPECT_FALSE(s.CanAccess("127.0.0.1", Kind::ALLOW_CLIENT));
    ASSERT_TRUE(s.AddToAccessList("127.0.0.1", Kind::ALLOW_CLIENT));
    ASSERT_TRUE(s.AddToAccessList("127.0.0.1", Kind::ALLOW_MANAGE));
    EXPECT_TRUE(s.CanAccess("127.0.0.1", Kind::ALLOW_CLIENT));
    EXPECT_TRUE(s.CanAccess("127.0.0.1(5000)", Kind::ALLOW_MANAGE));
    EXPECT_FALSE(s.CanAccess("172.16.1.200", Kind::ALLOW_CLIENT));
    EXPECT_FALSE(s.CanAccess("172.16.1.200", Kind::ALLOW_MANAGE));

    s.AddToAccessList("172.16.1.*", Kind::ALLOW_CLIENT);
    EXPECT_TRUE(s.CanAccess("172.16.1.200", Kind::ALLOW_CLIENT));
    EXPECT_FALSE(s.CanAccess("172.16.1.200", Kind::ALLOW_MANAGE));
    // A block entry wins over an allow entry that covers it: .200 is now refused while .201 still
    // gets in through "172.16.1.*".
    s.AddToAccessList("172.16.1.200", Kind::BLOCK_CLIENT);
    EXPECT_FALSE(s.CanAccess("172.16.1.200", Kind::ALLOW_CLIENT));
    EXPECT_TRUE(s.CanAccess("172.16.1.201", Kind::ALLOW_CLIENT));

    s.RemoveFromAccessList("127.0.0.1", Kind::ALLOW_MANAGE);
    s.AddToAccessList("172.16.1.10", Kind::ALLOW_MANAGE);
    s.AddToAccessList("123.2.1.6", Kind::BLOCK_MANAGE);
    EXPECT_FALSE(s.CanAccess("127.0.0.1", Kind::ALLOW_MANAGE));
    EXPECT_FALSE(s.CanAccess("123.2.1.6", Kind::ALLOW_MANAGE));
    EXPECT_TRUE(s.CanAccess("172.16.1.10", Kind::ALLOW_MANAGE));
    EXPECT_FALSE(s.CanAccess("172.16.1.10", Kind::BLOCK_MANAGE)); // not an access kind

    // Allowing again takes the pattern off the block list.
    s.AddToAccessList("123.2.1.6", Kind::ALLOW_MANAGE);
    EXPECT_TRUE(s.CanAccess("123.2.1.6", Kind::ALLOW_MANAGE));
    EXPECT_EQ(s.GetAccessListsText(), "Clients Allowed: 127.0.0.1, 172.16.1.*\n"
                                      "Managers Allowed: 172.16.1.10, 123.2.1.6\n"
                                      "Clients Blocked: 172.16.1.200\n"
                                      "Managers Blocked: \n");
}

TEST(QuorvisSettings, SetAccessListAddsTheLocalHostOnceAndRefusesBadPatterns)
{
    QuorvisSettings s;
    ASSERT_TRUE(s.SetAccessList({"127.0.0.1"}, Kind::ALLOW_MANAGE));
    EXPECT_EQ(*s.GetAccessList(Kind::ALLOW_MANAGE), (std::vector<std::string>{"127.0.0.1"}));
    ASSERT_TRUE(s.SetAccessList({"10.1.*.*"}, Kind::ALLOW_CLIENT));
    EXPECT_EQ(*s.GetAccessList(Kind::ALLOW_CLIENT), (std::vector<std::string>{"127.0.0.1", "10.1.*.*"}));
    ASSERT_TRUE(s.SetAccessList({"10.1.2.3"}, Kind::BLOCK_CLIENT));
    EXPECT_EQ(*s.GetAccessList(Kind::BLOCK_CLIENT), (std::vector<std::string>{"10.1.2.3"}));

    // One bad pattern refuses the whole list, and the previous list stays as it was; the good
    // pattern beside it is not taken.
    EXPECT_FALSE(s.SetAccessList({"10.1.2.3", "evil.example"}, Kind::BLOCK_CLIENT));
    EXPECT_EQ(*s.GetAccessList(Kind::BLOCK_CLIENT), (std::vector<std::string>{"10.1.2.3"}));
    // Neither 3 nor 16 is a kind of list. The setter reports failure and the getter returns null,
    // so its result must be checked when the kind is not known to be valid.
    EXPECT_FALSE(s.SetAccessList({"10.1.2.3"}, 3));
    EXPECT_EQ(s.GetAccessList(16), nullptr);
    EXPECT_FALSE(s.AddToAccessList("1.2.3.4; rm", Kind::ALLOW_CLIENT));
}

// One rule for a pattern, wherever it is set or read: an address pattern means what it
// says, so neither a port (the gate sees addresses only) nor a number after a "*"
// (matching stops there) is taken; the reason says which.
TEST(QuorvisSettings, AddressPatternValidation)
{
    const std::string kNotAPattern = "An address pattern is up to four numbers from 0 to 255 or *, separated by dots.";
    const std::string kPort = "A port is never compared: the access lists match addresses only, so a pattern has no "
                              ":port.";
    const std::string kAfterStar = "A number after a * is never compared: matching stops at the first *.";
    const struct
    {
        const char* pattern;
        // The shape older stores may hold; then the reason the rule refuses it, if any,
        // and what it matched read up to its first "*" or port.
        bool valid;
        std::string problem;
        const char* matched;
    } cases[] = {
        {"*", true, "", "every address"},
        {"*.*.*.*", true, "", "every address"},
        {"172.16.1.*", true, "", "172.16.1.*"},
        {"10.0.0.1", true, "", "10.0.0.1"},
        {"10", true, "", "10.*.*.*"},
        {"10.0.0.1:7312", true, kPort, "10.0.0.1 from any port"},
        {"10.0.0.1(80)", true, kPort, "10.0.0.1 from any port"},
        {"*.1.2.3", true, kAfterStar, "every address"},
        {"10.*.0.1", true, kAfterStar, "10.*.*.*"},
        {"1.*.*.5:80", true, kPort, "1.*.*.* from any port"},
        {"", false, kNotAPattern, ""},
        {"host", false, kNotAPattern, ""},
        {"10.0.0.1.5", false, kNotAPattern, ""},
        {"10..0.1", false, kNotAPattern, ""},
        {"256.1.1.1", false, kNotAPattern, ""},
        {"10.0.0.1:", false, kNotAPattern, ""},
        {"10.0.0.1:99999", false, kNotAPattern, ""},
        {"10.0.0.1(80", false, kNotAPattern, ""},
        {"1.2.3.4 ", false, kNotAPattern, ""},
        {"-1.2.3.4", false, kNotAPattern, ""},
        {"10.0.0.1:0", false, kNotAPattern, ""},
        {"a*", false, kNotAPattern, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(c.valid, QuorvisSettings::IsValidAddressPattern(c.pattern));
        EXPECT_EQ(c.problem, QuorvisSettings::AddressPatternProblem(c.pattern));
        // The two functions must agree: a pattern can be set exactly when no problem is reported
        // for it.
        EXPECT_EQ(c.problem.empty(), QuorvisSettings::IsSettableAddressPattern(c.pattern));
        if (c.valid)
        {
            EXPECT_EQ(c.matched, QuorvisSettings::DescribeMatch(c.pattern));
        }
    }
    QuorvisSettings s;
    // The first pattern is good, yet nothing is stored: the client allow list is still empty at
    // the end, without even the local host that a successful call adds.
    EXPECT_FALSE(s.SetAccessList({"10.0.0.1", "10.*.0.1"}, Kind::ALLOW_CLIENT));
    EXPECT_FALSE(s.SetAccessList({"127.0.0.5:9"}, Kind::ALLOW_CLIENT));
    EXPECT_FALSE(s.AddToAccessList("*.1.2.3", Kind::BLOCK_MANAGE));
    EXPECT_FALSE(s.AddToAccessList("10.0.0.5(9)", Kind::BLOCK_CLIENT));
    EXPECT_TRUE(s.GetAccessList(Kind::ALLOW_CLIENT)->empty());
}

TEST(QuorvisSettings, NoBlockListLocksTheLocalHostOutOfManaging)
{
    QuorvisSettings s;
    ASSERT_TRUE(s.SetAccessList({"10.0.0.*"}, Kind::ALLOW_MANAGE));
    // The local host is blocked by its exact address, by a range and by a star for everything. It
    // remains a manager each time because the call above also put it on the allow list.
    for (const char* blocked : {"127.0.0.1", "127.*.*.*", "*"})
    {
        ASSERT_TRUE(s.SetAccessList({blocked}, Kind::BLOCK_MANAGE));
        EXPECT_TRUE(s.CanAccess("127.0.0.1(5000)", Kind::ALLOW_MANAGE)) << blocked;
    }
    // The "*" from the last round is still in place and overrides "10.0.0.*", so the exemption
    // does not reach other allowed addresses.
    EXPECT_FALSE(s.CanAccess("10.0.0.7", Kind::ALLOW_MANAGE));
    // Only managing: the client block list still applies to it.
    ASSERT_TRUE(s.SetAccessList({}, Kind::ALLOW_CLIENT));
    ASSERT_TRUE(s.SetAccessList({"127.0.0.1"}, Kind::BLOCK_CLIENT));
    EXPECT_FALSE(s.CanAccess("127.0.0.1", Kind::ALLOW_CLIENT));
}

TEST(QuorvisSettings, DefaultsAndSetters)
{
    QuorvisSettings s;
    EXPECT_EQ(s.GetPort(), 7312);
    EXPECT_EQ(s.GetTimeout(), 300);
    EXPECT_EQ(s.GetVerbosity(), 1);
    EXPECT_FALSE(s.GetIdentifyReconnectingClients());
    EXPECT_EQ(s.GetPassword(), "");
    // Becomes true once Load has filled the lists, even from an empty store.
    EXPECT_FALSE(s.HasAccessSettings());
    // Ports run from 1 to 65535; a refused value leaves the current port unchanged.
    EXPECT_FALSE(s.SetPort(0));
    EXPECT_FALSE(s.SetPort(65536));
    EXPECT_EQ(s.GetPort(), 7312);
    EXPECT_TRUE(s.SetPort(9000));
    EXPECT_EQ(s.GetPort(), 9000);
    s.SetTimeout(0);
    EXPECT_EQ(s.GetTimeout(), 300);
    // A negative verbosity is raised to 0 and does not fall back to the default of 1.
    s.SetVerbosity(-3);
    EXPECT_EQ(s.GetVerbosity(), 0);
    EXPECT_TRUE(QuorvisSettings::IsValidPasswordDigest("0123456789abcdef0123456789abcdef"));
    // Upper-case digits are refused, and so is a digest of 31 digits.
    EXPECT_FALSE(QuorvisSettings::IsValidPasswordDigest("0123456789ABCDEF0123456789abcdef"));
    EXPECT_FALSE(QuorvisSettings::IsValidPasswordDigest("0123456789abcdef0123456789abcde"));

    // No built-in password: an empty stored digest matches nothing, not even "".
    EXPECT_FALSE(s.IsTeacherPassword(""));
    s.SetPassword("0123456789abcdef0123456789abcdef");
    // The whole digest must be equal: a different last digit fails, and so does the first half
    // alone.
    EXPECT_TRUE(s.IsTeacherPassword("0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(s.IsTeacherPassword("0123456789abcdef0123456789abcdee"));
    EXPECT_FALSE(s.IsTeacherPassword("0123456789abcdef"));
}

TEST(QVServerVariables, NameTables)
{
    // Names must match exactly, so lower case or a trailing blank is enough not to be found. The
    // indexes are written as plain numbers, which makes this test fail if the variables are
    // renumbered.
    EXPECT_EQ(VariableIndexFromName("PORT"), 8);
    EXPECT_EQ(VariableIndexFromName("port"), VARIABLE_NOT_FOUND);
    EXPECT_EQ(VariableIndexFromName("PORT "), 15);
    EXPECT_EQ(VariableIndexFromName(""), 15);
    EXPECT_EQ(VariableName(11), "IDENTIFY_RECONNECTING_CLIENTS");
    // An index without a name gives empty text and not an error.
    EXPECT_EQ(VariableName(3), "");
    EXPECT_EQ(VariableName(15), "");
    // Covers the whole range, so a variable added between these two needs a name of its own:
    // without one the lookup gets "" and returns 15 instead of i.
    for (int i = VARIABLE_ALLOWED_CLIENTS; i <= VARIABLE_TEACHER_PASSWORD; ++i)
        EXPECT_EQ(VariableIndexFromName(VariableName(i)), i);
    EXPECT_EQ(ServerStateFromName("RUNNING"), SERVER_RUNNING);
    EXPECT_EQ(ServerStateFromName(""), SERVER_STATE_NOT_FOUND);
    EXPECT_EQ(ServerStateName(SERVER_CONFIGURING), "CONFIGURING");
    EXPECT_EQ(ServerStateName(SERVER_STOPPED), "STOPPED");
    // Empty text and the not-found state map to each other in both directions.
    EXPECT_EQ(ServerStateName(SERVER_STATE_NOT_FOUND), "");
}
