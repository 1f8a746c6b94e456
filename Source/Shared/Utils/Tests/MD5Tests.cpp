/*
 * Runs the published MD5 test suite through each way of getting a digest: whole buffers, a context
 * fed in pieces, text and streams. Hex text is the common form for comparison. Further tests cover
 * the points where an implementation can slip, such as block boundaries, the carry in the length
 * counter and the starting position of a stream.
 */
#include "Utils/CInStream.h"
#include "Utils/InFileStream.h"
#include "Utils/MD5.h"

#include "TestSupport/TempEnv.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// The order of the table below matters: tests pick entry 0, the empty input, and entry 6, the
// 80-character one, by index.
struct Vector
{
    const char* input;
    const char* hex;
};

// The test suite of RFC 1321.
const Vector kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

std::string Hex(const unsigned char* digest)
{
    std::string text;
    // Two digits and the terminating zero. The digest bytes are unsigned, so %02x never sees a
    // sign-extended value.
    char pair[3];
    for (size_t i = 0; i < kMD5DigestSize; ++i)
    {
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        text += pair;
    }
    return text;
}

} // namespace

TEST(MD5Tests, DigestMatchesRfc1321Suite)
{
    for (const Vector& v : kRfc1321)
    {
        std::vector<unsigned char> digest = MD5Digest(v.input, std::strlen(v.input));
        ASSERT_EQ(kMD5DigestSize, digest.size());
        EXPECT_EQ(v.hex, Hex(digest.data())) << v.input;
    }
    // A null pointer is allowed when the length is 0 and gives the digest of empty input.
    EXPECT_EQ(kRfc1321[0].hex, Hex(MD5Digest(nullptr, 0).data()));
}

TEST(MD5Tests, UpdateInPiecesEqualsOneUpdateAndFinalWipesContext)
{
    const char* text = kRfc1321[6].input; // 80 bytes: crosses a block boundary
    // 0 and 80 make one of the pieces empty. 63, 64 and 65 end the first piece just before, on and
    // just after the 64-byte block: with 63, the second piece supplies one byte to fill the block
    // and leaves 16 over.
    for (size_t split : {size_t(0), size_t(1), size_t(55), size_t(63), size_t(64), size_t(65), size_t(80)})
    {
        MD5Context context;
        MD5Init(&context);
        MD5Update(&context, reinterpret_cast<const unsigned char*>(text), split);
        MD5Update(&context, reinterpret_cast<const unsigned char*>(text) + split, std::strlen(text) - split);
        unsigned char digest[kMD5DigestSize];
        MD5Final(digest, &context);
        EXPECT_EQ(kRfc1321[6].hex, Hex(digest)) << split;

        MD5Context zero;
        std::memset(&zero, 0, sizeof(zero));
        // The whole struct is compared, so MD5Final must clear the buffer and counters as well as
        // the state.
        EXPECT_EQ(0, std::memcmp(&zero, &context, sizeof(context)));
    }
}

TEST(MD5Tests, BitCountCarriesIntoHighWord)
{
    MD5Context context;
    std::memset(&context, 0, sizeof(context));
    MD5Init(&context);
    // Set by hand to avoid feeding 512 MiB. One byte adds 8 bits, 0xFFFFFFF8 + 8 wraps to 0, and
    // the high word must take the 1.
    context.bitCount[0] = 0xFFFFFFF8u; // one byte short of a carry
    unsigned char byte = 'x';
    MD5Update(&context, &byte, 1);
    EXPECT_EQ(0u, context.bitCount[0]);
    EXPECT_EQ(1u, context.bitCount[1]);
}

TEST(MD5Tests, TextEntryPointsMatchRfc1321Suite)
{
    for (const Vector& v : kRfc1321)
    {
        const AnsiString text(v.input);
        EXPECT_STREQ(v.hex, MD5HexOfText(text).c_str()) << v.input;
        EXPECT_STREQ(v.hex, MD5Hex(text).c_str()) << v.input;
        DigestBlock block = MD5DigestOfText(text);
        ASSERT_EQ(kMD5DigestSize, block.GetSize());
        EXPECT_EQ(v.hex, Hex(block.GetData()));
        EXPECT_STREQ(v.hex, DigestToHex(block.GetData()).c_str());
    }
}

TEST(MD5Tests, HexIsLowerCaseWithLeadingZeros)
{
    // The eleven bytes not listed are zero, so the text must still come out at 32 digits.
    unsigned char digest[kMD5DigestSize] = {0x00, 0x0f, 0xa0, 0xff, 0x01};
    EXPECT_STREQ("000fa0ff010000000000000000000000", DigestToHex(digest).c_str());
    const AnsiString hex = MD5Hex(AnsiString("teacher password"));
    EXPECT_EQ(32u, hex.GetLength());
    for (size_t i = 0; i < hex.GetLength(); ++i)
        EXPECT_TRUE((hex[i] >= '0' && hex[i] <= '9') || (hex[i] >= 'a' && hex[i] <= 'f'));
}

namespace {

// Writes the bytes under TMPDIR and returns the path in the wide form InFileStream takes. Using a
// name again replaces the file.
std::wstring TempFile(const std::string& name, const std::string& bytes)
{
    const std::string path = std::string(std::getenv("TMPDIR")) + "/" + name;
    TestSupport::WriteFile(path, bytes);
    return std::wstring(path.begin(), path.end());
}

} // namespace

TEST(MD5Tests, StreamEntryPointsMatchTextDigests)
{
    for (const Vector& v : kRfc1321)
    {
        InFileStream file(TempFile("vector.bin", v.input).c_str());
        ASSERT_TRUE(file.IsOpen());
        EXPECT_STREQ(v.hex, MD5HexOfStream(file).c_str()) << v.input;
        // Hashing reads a stream to its end, so the second digest needs a fresh one.
        InFileStream again(TempFile("vector.bin", v.input).c_str());
        EXPECT_EQ(v.hex, Hex(MD5DigestOfStream(again).GetData()));
    }
    // around the read block of 1024 bytes, with bytes that are not text
    for (size_t size : {size_t(1023), size_t(1024), size_t(1025), size_t(3000)})
    {
        std::string bytes(size, '\0');
        // 7 is coprime to 256, so the pattern passes through all byte values, zero included, every
        // 256 bytes.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7);
        InFileStream file(TempFile("block.bin", bytes).c_str());
        EXPECT_EQ(Hex(MD5Digest(bytes.data(), bytes.size()).data()), MD5HexOfStream(file).c_str()) << size;
    }
}

TEST(MD5Tests, StreamDigestStartsAtTheCurrentPosition)
{
    std::istringstream input("skip:abc");
    CInStream stream(&input);
    char c;
    // Reads past "skip:", five characters, so that the digest covers "abc" alone.
    for (int i = 0; i < 5; ++i)
        stream.GetChar(c);
    EXPECT_STREQ("900150983cd24fb0d6963f7d28e17f72", MD5HexOfStream(stream).c_str());

    // A stream without a file hashes like empty input, so the digest does not reveal that nothing
    // was opened.
    InFileStream missing(static_cast<const wchar_t*>(nullptr));
    EXPECT_STREQ(kRfc1321[0].hex, MD5HexOfStream(missing).c_str());
}
