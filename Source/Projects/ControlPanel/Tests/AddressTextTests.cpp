// The panel's small text operations on addresses, ports and passwords.
#include "Projects/ControlPanel/QVAddressText.h"
#include "Projects/ControlPanel/TeacherPasswordText.h"

#include "Protocol/ProtocolText.h"
#include "Utils/MD5.h"

#include <gtest/gtest.h>

TEST(AddressText, HostsPortsAndPatterns)
{
    struct Row
    {
        const wchar_t* text;
        const wchar_t* host;
        bool local;
        bool any;
    };
    const Row rows[] = {
        {L"10.0.0.5:7312 (server.example)", L"10.0.0.5", false, false},
        {L"lab-server(7312)", L"lab-server", false, false},
        {L"10.0.0.5", L"10.0.0.5", false, false},
        {L"10.0.0.5(7312)", L"10.0.0.5", false, false},
        {L"10.0.0.5:7312 ", L"10.0.0.5", false, false},
        {L"(x", L"", false, false},
        {L":1", L"", false, false},
        {L"", L"", false, false},
        {L"127.0.0.1", L"127.0.0.1", true, false},
        {L"127.0.0.1:7312", L"127.0.0.1", false, false},
        {L" 127.0.0.1", L" 127.0.0.1", false, false},
        {L"*.*.*.*", L"*.*.*.*", false, true},
        {L"*.*.*.*:7312", L"*.*.*.*", false, false},
        {L" *.*.*.*", L" *.*.*.*", false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(Kel::String(row.text).c_str());
        EXPECT_EQ(ToUTF8(row.host), ToUTF8(HostWithoutPort(row.text)));
        EXPECT_EQ(row.local, IsLocalHostAddress(row.text));
        EXPECT_EQ(row.any, IsAnyAddressPattern(row.text));
    }
}

// The text may hold digits only and at most five of them. "00080" passes as 80, while "000080" is
// refused for its length although its value is the same.
TEST(AddressText, OnlyPortsFromOneTo65535AsTypedAreValid)
{
    for (const wchar_t* port : {L"1", L"7312", L"65535", L"00080"})
        EXPECT_TRUE(IsValidPortText(port)) << Kel::String(port).c_str();
    for (const wchar_t* port : {L"", L"0", L"65536", L"70000", L"12a", L" 80", L"80 ", L"-1", L"+80", L"000080"})
        EXPECT_FALSE(IsValidPortText(port)) << Kel::String(port).c_str();
}

// Four parts that each fit in a byte are needed: "1.2.3" has three, and 300 is over 255. A port
// after the address is refused too.
TEST(AddressText, OnlyDottedAddressesNeedNoLookup)
{
    for (const wchar_t* host : {L"127.0.0.1", L"10.0.0.5"})
        EXPECT_TRUE(IsDottedAddress(host)) << Kel::String(host).c_str();
    for (const wchar_t* host : {L"localhost", L"<b>x</b>", L"1.2.3", L"300.1.1.1", L"", L"127.0.0.1:1"})
        EXPECT_FALSE(IsDottedAddress(host)) << Kel::String(host).c_str();
}

TEST(TeacherPasswordText, DigestsTheWindows1252BytesAndRefusesWhatItCannotHold)
{
    AnsiString digest;
    // The spaces at both ends are part of the password and go into the digest.
    ASSERT_TRUE(TeacherPasswordText::Digest(L" pass ", digest));
    EXPECT_EQ(MD5Hex(AnsiString(" pass ")), digest);
    // "é" and "€" are one byte each in that code page: E9 and 80.
    ASSERT_TRUE(TeacherPasswordText::Digest(L"caf\u00e9\u20ac", digest));
    EXPECT_EQ(MD5Hex(AnsiString("caf\xe9\x80")), digest);
    // A typed "?" is a valid password with its own digest, which is why characters outside the
    // code page must not turn into one.
    ASSERT_TRUE(TeacherPasswordText::Digest(L"?", digest));
    EXPECT_EQ(MD5Hex(AnsiString("?")), digest);

    // Each would otherwise become "?" and share that digest.
    for (const wchar_t* password : {L"\u0416", L"\u4e2d", L"a\U0001F600"})
    {
        SCOPED_TRACE(Kel::String(password).c_str());
        // Filled beforehand to show that a refusal empties the digest, so a caller can't go on
        // with the one from an earlier password. One character that doesn't fit, as after the "a",
        // refuses the whole password.
        digest = "stale";
        EXPECT_FALSE(TeacherPasswordText::Digest(password, digest));
        EXPECT_TRUE(digest.IsEmpty());
    }
}
