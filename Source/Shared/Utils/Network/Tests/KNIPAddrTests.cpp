/*
 * Checks how an IPv4 address and port are read from text, stored, printed and compared, and what a
 * network exception says about itself. The parsing cases run through one table, and each is
 * printed in both the colon and the parenthesised form. Host look-up goes through a replaceable
 * function that returns a global answer code, so the code has to be set before an address is built
 * and the earlier function put back afterwards.
 */
#include "Utils/Network/KNIPAddr.h"

#include "Utils/Network/KNException.h"

#include <cstring>
#include <gtest/gtest.h>
#include <netdb.h>
#include <string>
#include <thread>

namespace {
struct ParseCase
{
    // Owns its text because the longest inputs are joined at run time; the expected forms are
    // literals, so plain pointers do.
    std::string text;
    const char* colonForm;
    const char* parenthesisedForm;
};

TEST(KNIPAddr, ParsesAndPrintsTheTextForms)
{
    const ParseCase cases[] = {
        {"192.168.1.20:7312", "192.168.1.20:7312", "192.168.1.20(7312)"},
        {"10.0.0.1(80)", "10.0.0.1:80", "10.0.0.1(80)"},
        {"10.0.0.1", "0.0.0.0:0", "0.0.0.0(0)"},            // no port form
        {"10.0.0.1:http", "10.0.0.1:0", "10.0.0.1(0)"},     // port not a number
        {"10.0.0.1:65617", "10.0.0.1:81", "10.0.0.1(81)"},  // low 16 bits only
        {"10.0.0.1:80:90", "10.0.0.1:80", "10.0.0.1(80)"},  // host ends at the first ':'
        {"10.0.0.1:80(90)", "10.0.0.1:80", "10.0.0.1(80)"}, // ':' wins over parentheses
        {"10.0.0.1)80(", "0.0.0.0:0", "0.0.0.0(0)"},        // ')' before '(' is no port form
        {"", "0.0.0.0:0", "0.0.0.0(0)"},
        {"255.255.255.254(65535)", "255.255.255.254:65535", "255.255.255.254(65535)"},
        // A port part longer than 23 characters is cut: 23 zeros read as 0.
        {"1.2.3.4:" + std::string(300, '0') + "80", "1.2.3.4:0", "1.2.3.4(0)"},
        // A host part longer than 255 characters is cut; the quad before the blanks stays.
        {"1.2.3.4" + std::string(400, ' ') + ":80", "1.2.3.4:80", "1.2.3.4(80)"},
    };
    for (const ParseCase& c : cases)
    {
        // The trace is cut to 40 characters, or the inputs of 300 and more would flood a failure
        // message.
        SCOPED_TRACE(c.text.substr(0, 40));
        const KNIPAddr address(c.text.c_str());
        EXPECT_STREQ(c.colonForm, address.GetText(false));
        EXPECT_STREQ(c.parenthesisedForm, address.GetText(true));
    }
}

TEST(KNIPAddr, ConstructorsStoreNetworkOrder)
{
    const KNIPAddr any;
    EXPECT_STREQ("0.0.0.0:0", any.GetText(false));

    const KNIPAddr portOnly(uint16_t(7312));
    EXPECT_STREQ("0.0.0.0(7312)", portOnly.GetText(true));

    // 512 is 0x0200, which differs from its byte-swapped form 0x0002, so a forgotten or doubled
    // swap shows up in the port checks below.
    const KNIPAddr numeric(0xC0A80114u, 512); // 192.168.1.20
    EXPECT_STREQ("192.168.1.20", numeric.GetAddressText());
    EXPECT_EQ(0xC0A80114u, numeric.GetAddress());
    EXPECT_EQ(512, numeric.GetPort());
    EXPECT_EQ(htons(512), numeric.GetSockAddrIn().sin_port);
    EXPECT_EQ(AF_INET, numeric.GetSockAddrIn().sin_family);

    const KNIPAddr fromHost("127.0.0.1", 70000); // 70000 modulo 65536
    EXPECT_STREQ("127.0.0.1:4464", fromHost.GetText(false));
    EXPECT_EQ(KNIPAddr(0x7F000001u, 4464), fromHost);
}

TEST(KNIPAddr, EqualityIgnoresTheZeroBytes)
{
    KNIPAddr a(0x0A000001u, 80);
    KNIPAddr b(0x0A000001u, 80);
    // Makes the padding of b differ from that of a, so a comparison of the whole structure would
    // call them unequal.
    std::memset(reinterpret_cast<sockaddr_in*>(b.GetSockAddr())->sin_zero, 0xAB, 8);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_FALSE(a == KNIPAddr(0x0A000001u, 81));
    EXPECT_FALSE(a == KNIPAddr(0x0A000002u, 80));

    KNIPAddr copy = b;
    EXPECT_EQ(0, std::memcmp(&copy, &b, sizeof(KNIPAddr))); // all 16 bytes copied
}

TEST(KNIPAddr, TextBuffersArePerThread)
{
    const KNIPAddr here(0x0A000001u, 1);
    const char* mine = here.GetText(true);
    std::thread([] {
        const KNIPAddr there(0x0A000002u, 2);
        EXPECT_STREQ("10.0.0.2(2)", there.GetText(true));
    }).join();
    EXPECT_STREQ("10.0.0.1(1)", mine);
}

// Stands for the system's look-ups, so that no real name server is asked.
int g_LookUpAnswer = 0;
int AnsweringLookUp(const char*, in_addr& found)
{
    found.s_addr = htonl(0x7F000005u);
    return g_LookUpAnswer;
}

TEST(KNIPAddr, ANameServerThatDidNotAnswerIsToldApartFromNoSuchHost)
{
    struct Case
    {
        int code;
        const char* operation; // null: resolved
    };
    const Case cases[] = {
        {0, nullptr},
        {EAI_NONAME, kResolveOperation},
        {EAI_FAIL, kResolveOperation},
        {EAI_AGAIN, kNameServerOperation},
    };
    // The look-up function is shared state, so the former one is kept for the end of the test.
    const KNIPAddr::NameLookUp before = KNIPAddr::SetNameLookUp(AnsweringLookUp);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        g_LookUpAnswer = c.code;
        try
        {
            const KNIPAddr address("server.invalid", 7);
            // Reached only when the constructor did not throw, which is right just for the case
            // without an operation.
            EXPECT_EQ(nullptr, c.operation);
            EXPECT_STREQ("127.0.0.5:7", address.GetText(false));
        }
        catch (const KNException& e)
        {
            ASSERT_NE(nullptr, c.operation);
            EXPECT_STREQ(c.operation, e.GetOperation());
        }
    }
    // A dotted quad is never looked up.
    g_LookUpAnswer = EAI_AGAIN;
    // With EAI_AGAIN still set, any look-up would make this constructor throw.
    EXPECT_STREQ("10.1.2.3:7", KNIPAddr("10.1.2.3", 7).GetText(false));
    KNIPAddr::SetNameLookUp(before);
}

TEST(KNException, TextNamesFileLineOperationAndError)
{
    const KNException e(98, "/src/KNIPSocket.cpp", 42, "bind");
    EXPECT_EQ(98, e.GetErrorNumber());
    EXPECT_STREQ("Exception in /src/KNIPSocket.cpp () at line 42 : bind (error 98)", e.GetText());
    EXPECT_STREQ(e.GetText(), e.what());
    // For a person: the system's words and the number, or the operation without one.
    EXPECT_STREQ("bind", e.GetOperation());
    EXPECT_EQ("Address already in use (error 98)", e.GetSystemText());
    // Error number 0 has no system message to show, so the operation name stands alone.
    EXPECT_EQ("recv", KNException(0, "f.cpp", 1, "recv").GetSystemText());

    const std::string longPath(400, 'p');
    const KNException cut(1, longPath.c_str(), 1, "recv");
    // The path alone overfills the text, which is cut to leave room for the closing NUL.
    EXPECT_EQ(size_t(KNException::kTextSize - 1), std::strlen(cut.GetText()));
}
} // namespace
