/*
 * Pins down the wire form of a message: the tag and each argument closed by a NUL, with an empty
 * argument written as the single byte 0x7F. The packing tests compare whole buffers with bytes
 * written out by hand, and the reading tests feed raw bytes through ReadBytes to see how much is
 * taken and what comes out. Both directions are held to the same 4096-byte limit. Two short tests
 * at the end cover the lenient parsing of numbers and of "host:port" text.
 */
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerAddress.h"
#include "Protocol/SerialiseMessage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// Copies by iterator range, so NULs inside the string are kept as ordinary bytes.
std::vector<unsigned char> Bytes(const std::string& s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}

struct Read
{
    // Counts the bytes the reader used, which can be fewer than it was given.
    long taken;
    std::string tag;
    std::vector<std::string> args;
};

Read ReadBytes(const std::string& s)
{
    Read r;
    r.taken = ReadDatagramMessage(reinterpret_cast<const unsigned char*>(s.data()), s.size(), r.tag, r.args);
    return r;
}
} // namespace

TEST(SerialiseMessage, PacksByteExactAndReadsBack)
{
    std::vector<unsigned char> buffer;
    // 10 = "Tag" and NUL (4) + "A" and NUL (2) + 0x7F and NUL (2) + "B" and NUL (2).
    EXPECT_EQ(SerialiseMessage(buffer, {"Tag", "A", "", "B"}), 10);
    // The explicit length is needed: built from the literal alone, the string would end at the
    // first NUL.
    EXPECT_EQ(buffer, Bytes(std::string("Tag\0A\0\x7f\0B\0", 10)));
    Read r = ReadBytes(std::string(buffer.begin(), buffer.end()));
    EXPECT_EQ(r.taken, 10);
    EXPECT_EQ(r.tag, "Tag");
    EXPECT_EQ(r.args, (std::vector<std::string>{"A", "", "B"}));

    // The buffer still holds the ten bytes from above, so a size of 2 shows that packing replaces
    // the content and does not append.
    EXPECT_EQ(SerialiseMessage(buffer, {"T"}), 2);
    EXPECT_EQ(buffer, Bytes(std::string("T\0", 2)));
    EXPECT_EQ(EmptyArgumentString(), "\x7f");
    std::vector<unsigned char> probe;
    AppendTextWithNul(probe, "PING2");
    EXPECT_EQ(probe, Bytes(std::string("PING2\0", 6)));
}

TEST(SerialiseMessage, PackingIntoABufferGivesTheSameBytesAndWritesOnlyWhatFits)
{
    // The last two messages straddle the limit: 2 + 4093 + 1 = 4096 bytes fits, 2 + 4094 + 1 =
    // 4097 does not.
    const std::vector<std::vector<std::string>> messages = {
        {"Tag", "A", "", "B"}, {"T"}, {"", ""}, {"T", std::string(4093, 'x')}, {"T", std::string(4094, 'x')}};
    for (const std::vector<std::string>& strings : messages)
    {
        SCOPED_TRACE(strings.size());
        std::vector<unsigned char> expected;
        const long length = SerialiseMessage(expected, strings);
        // The filler makes stray writes visible: a message that is too long must leave all 4096
        // bytes at 0xAA, yet still report its full length.
        std::vector<unsigned char> buffer(4096, 0xAA);
        const std::vector<std::string> arguments(strings.begin() + 1, strings.end());
        EXPECT_EQ(PackMessage(buffer.data(), buffer.size(), strings[0], arguments), length);
        if (length <= 4096)
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
        else
            EXPECT_EQ(buffer, std::vector<unsigned char>(4096, 0xAA));
    }
}

TEST(SerialiseMessage, ReadingIntoTheSameStringsAgainLeavesNothingOfTheLastMessage)
{
    std::string tag;
    std::vector<std::string> args;
    // 26 = 4 + 15 + 7, each string counted with its NUL.
    const std::string longer("Tag\0first argument\0second\0", 26);
    const std::string shorter("P\0\x7f\0", 4);
    ASSERT_EQ(ReadDatagramMessage(reinterpret_cast<const unsigned char*>(longer.data()), longer.size(), tag, args), 26);
    EXPECT_EQ(args, (std::vector<std::string>{"first argument", "second"}));
    ASSERT_EQ(ReadDatagramMessage(reinterpret_cast<const unsigned char*>(shorter.data()), shorter.size(), tag, args),
              4);
    EXPECT_EQ(tag, "P");
    EXPECT_EQ(args, (std::vector<std::string>{""}));
}

TEST(SerialiseMessage, DatagramLimitIsExactly4096Bytes)
{
    std::vector<unsigned char> buffer;
    // Tag "T" (2 bytes) + an argument of 4093 bytes and its NUL = 4096.
    long n = SerialiseMessage(buffer, {"T", std::string(4093, 'x')});
    EXPECT_EQ(n, 4096);
    EXPECT_TRUE(FitsInDatagram(n));
    n = SerialiseMessage(buffer, {"T", std::string(4094, 'x')});
    EXPECT_EQ(n, 4097);
    // SerialiseMessage has no limit of its own, so a caller has to ask FitsInDatagram before
    // sending.
    EXPECT_EQ(buffer.size(), 4097u); // packed whole; the sender refuses it
    EXPECT_FALSE(FitsInDatagram(n));
}

TEST(SerialiseMessage, ReaderStaysInsideTheDatagram)
{
    // In "empty string ends" the reader stops at the bare NUL without counting it, so 2 of the 5
    // bytes are taken and "B" is never seen.
    struct Case
    {
        const char* name;
        std::string bytes;
        long taken;
        std::string tag;
        std::vector<std::string> args;
    } cases[] = {
        {"empty datagram", std::string(), 0, "", {}},
        {"tag only", std::string("T\0", 2), 2, "T", {}},
        {"no final NUL", std::string("T\0AB", 4), 4, "T", {"AB"}},
        {"tag without NUL", std::string("TAG", 3), 3, "TAG", {}},
        {"empty string ends", std::string("T\0\0B\0", 5), 2, "T", {}},
        {"0x7F reads empty", std::string("T\0\x7f\0", 4), 4, "T", {""}},
        {"double 0x7F kept", std::string("T\0\x7f\x7f\0", 5), 5, "T", {"\x7f\x7f"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Read r = ReadBytes(c.bytes);
        EXPECT_EQ(r.taken, c.taken);
        // When nothing was taken, the tag and arguments are not compared.
        if (c.taken)
        {
            EXPECT_EQ(r.tag, c.tag);
            EXPECT_EQ(r.args, c.args);
        }
    }
}

TEST(SerialiseMessage, ReaderLooksAtNoMoreThan4096Bytes)
{
    // Thousands of one-letter arguments: the reader stops at the limit.
    std::string bytes("T\0", 2);
    for (int i = 0; i < 3000; ++i)
        bytes += std::string("a\0", 2);
    Read r = ReadBytes(bytes);
    // The tag takes 2 bytes, which leaves 4094 for two-byte arguments: 2047 of them.
    EXPECT_EQ(r.taken, 4096);
    EXPECT_EQ(r.args.size(), 2047u);
    // A long last string is cut at the limit, not read past it.
    std::string longArg = std::string("T\0", 2) + std::string(5000, 'z');
    r = ReadBytes(longArg);
    ASSERT_EQ(r.args.size(), 1u);
    // 4096 less the 2 bytes of the tag; no NUL lies within the limit, so the limit itself ends the
    // string.
    EXPECT_EQ(r.args[0].size(), 4094u);
}

TEST(SerialiseMessage, ProtocolNumbers)
{
    // Leading blanks and a sign are accepted, reading stops at the first character that is no
    // digit, and text without digits gives 0. The last value does not fit in 32 bits, so the
    // result must be wider.
    EXPECT_EQ(ProtocolNumber(" -12x"), -12);
    EXPECT_EQ(ProtocolNumber("abc"), 0);
    EXPECT_EQ(ProtocolNumber("+7"), 7);
    EXPECT_EQ(ProtocolNumber("123456789012"), 123456789012LL);
}

TEST(QVServerAddress, ParsesHostAndPort)
{
    // Without a colon the port is the default 7312, but a colon followed by no digits gives 0, not
    // the default. With two colons the host ends at the first one.
    struct Case
    {
        std::string text, host;
        int port;
    } cases[] = {
        {"10.0.0.1:7000", "10.0.0.1", 7000},
        {"server", "server", 7312},
        {"h:", "h", 0},
        {"h:abc", "h", 0},
        {"h:80x", "h", 80},
        {"h:1:2", "h", 1},
    };
    for (const auto& c : cases)
    {
        QVServerAddress a(c.text);
        EXPECT_EQ(a.GetHost(), c.host) << c.text;
        EXPECT_EQ(a.GetPort(), c.port) << c.text;
    }
    QVServerAddress d;
    EXPECT_EQ(d.GetHost(), "127.0.0.1");
    EXPECT_EQ(d.GetPort(), 7312);
}
