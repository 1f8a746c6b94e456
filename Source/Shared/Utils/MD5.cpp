/*
 * Computes MD5 digests of memory, text and streams, as raw bytes or as hex. Each path runs
 * MD5Init, then MD5Update for the input, then MD5Final, on one context that carries the state
 * words, the bit count and up to 63 pending bytes. MD5Update cuts the input into 64-byte blocks
 * for MD5Transform, and MD5Final adds its padding through MD5Update too. How the input is split
 * over the updates does not change the digest.
 */
#include "Utils/MD5.h"

#include "Utils/InStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Start words fixed by the MD5 standard; with any other value the digests would match no other
// MD5.
const uint32_t kInitialState[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
const size_t kBitCountOffset = 56; // where the bit count goes in the last block
// One 1 bit followed by zeros. MD5Final takes between 1 and 64 bytes of it.
const unsigned char kPadding[kMD5BlockSize] = {0x80};

// Bitwise choice: where x has a 1 the result takes y's bit, elsewhere z's.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z)
{
    return (x & y) | (~x & z);
}
// The same choice with z as the selector: a 1 takes x's bit, a 0 takes y's.
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z)
{
    return (x & z) | (y & ~z);
}
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z)
{
    return x ^ y ^ z;
}
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z)
{
    return y ^ (x | ~z);
}
// n must be 1 to 31, since shifting a 32-bit value by 32 is undefined; the steps below use 4 to
// 23.
inline uint32_t RotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

template <uint32_t (*Fn)(uint32_t, uint32_t, uint32_t)>
inline void Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t ac)
{
    // The unsigned sums wrap modulo 2^32, as MD5 requires.
    a += Fn(b, c, d) + x + ac;
    a = RotateLeft(a, s) + b;
}

// Writes the low byte first whatever the machine's byte order: 0x67452301 becomes 01 23 45 67. The
// length counts output bytes and must be a multiple of 4.
void Encode(unsigned char* output, const uint32_t* input, size_t length)
{
    for (size_t i = 0, j = 0; j < length; ++i, j += 4)
    {
        output[j] = static_cast<unsigned char>(input[i] & 0xff);
        output[j + 1] = static_cast<unsigned char>((input[i] >> 8) & 0xff);
        output[j + 2] = static_cast<unsigned char>((input[i] >> 16) & 0xff);
        output[j + 3] = static_cast<unsigned char>((input[i] >> 24) & 0xff);
    }
}

// The inverse of Encode. Each byte is widened before its shift, so a top byte of 0x80 or more does
// not run into the sign bit of an int.
void Decode(uint32_t* output, const unsigned char* input, size_t length)
{
    for (size_t i = 0, j = 0; j < length; ++i, j += 4)
        output[i] = uint32_t(input[j]) | (uint32_t(input[j + 1]) << 8) | (uint32_t(input[j + 2]) << 16) |
                    (uint32_t(input[j + 3]) << 24);
}

} // namespace

void MD5Init(MD5Context* context)
{
    // The buffer needs no clearing: a zero count already says that no byte in it is pending.
    context->bitCount[0] = context->bitCount[1] = 0;
    std::memcpy(context->state, kInitialState, sizeof(kInitialState));
}

void MD5Update(MD5Context* context, const unsigned char* input, size_t length)
{
    // Bytes pending in the buffer, taken from the bit count: after 70 bytes the count is 560, 560
    // >> 3 is 70, and the mask leaves 6.
    size_t index = (context->bitCount[0] >> 3) & 0x3F;
    const uint32_t bitsLow = static_cast<uint32_t>(static_cast<uint64_t>(length) << 3);
    // A sum smaller than what was added means the low word wrapped, so one is carried into the
    // high word.
    if ((context->bitCount[0] += bitsLow) < bitsLow)
        context->bitCount[1]++;
    // The part of length * 8 above 32 bits, which the cast for bitsLow dropped.
    context->bitCount[1] += static_cast<uint32_t>(static_cast<uint64_t>(length) >> 29);

    const size_t partLength = kMD5BlockSize - index;
    size_t i = 0;
    // Fills the pending block first, then transforms whole blocks straight from the input. With
    // index 6 and length 130, 58 bytes complete the buffer, one block is read at offset 58, i ends
    // at 122 and 8 bytes are left over.
    if (length >= partLength)
    {
        std::memcpy(&context->buffer[index], input, partLength);
        MD5Transform(context->state, context->buffer);
        for (i = partLength; i + kMD5BlockSize - 1 < length; i += kMD5BlockSize)
            MD5Transform(context->state, &input[i]);
        index = 0;
    }
    // The leftover waits in the buffer for the next call. The test also keeps a zero-length call
    // away from memcpy.
    if (length > i)
        std::memcpy(&context->buffer[index], &input[i], length - i);
}

void MD5Final(unsigned char digest[kMD5DigestSize], MD5Context* context)
{
    unsigned char bits[8];
    // Encoded before padding, because MD5Update counts the padding in bitCount too.
    Encode(bits, context->bitCount, sizeof(bits));
    const size_t index = (context->bitCount[0] >> 3) & 0x3F;
    // Pads to 56 bytes into a block, leaving 8 for the count. Index 3 needs 53 bytes; index 60 is
    // already past 56, so 60 bytes run on into a further block.
    const size_t padLength =
        (index < kBitCountOffset) ? (kBitCountOffset - index) : (kMD5BlockSize + kBitCountOffset - index);
    MD5Update(context, kPadding, padLength);
    MD5Update(context, bits, sizeof(bits));
    // The eight count bytes have just completed the last block, so nothing is pending and the
    // state is final.
    Encode(digest, context->state, kMD5DigestSize);
    std::memset(context, 0, sizeof(*context));
}

void MD5Transform(uint32_t state[4], const unsigned char block[kMD5BlockSize])
{
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t x[16];
    Decode(x, block, kMD5BlockSize);

    // Round 1
    Step<F>(a, b, c, d, x[0], 7, 0xd76aa478);
    // Each step rewrites one word, and the arguments rotate so that this word is the next step's
    // b; the order of the lines therefore matters. Round 1 takes the message words in order.
    Step<F>(d, a, b, c, x[1], 12, 0xe8c7b756);
    Step<F>(c, d, a, b, x[2], 17, 0x242070db);
    Step<F>(b, c, d, a, x[3], 22, 0xc1bdceee);
    Step<F>(a, b, c, d, x[4], 7, 0xf57c0faf);
    Step<F>(d, a, b, c, x[5], 12, 0x4787c62a);
    Step<F>(c, d, a, b, x[6], 17, 0xa8304613);
    Step<F>(b, c, d, a, x[7], 22, 0xfd469501);
    Step<F>(a, b, c, d, x[8], 7, 0x698098d8);
    Step<F>(d, a, b, c, x[9], 12, 0x8b44f7af);
    Step<F>(c, d, a, b, x[10], 17, 0xffff5bb1);
    Step<F>(b, c, d, a, x[11], 22, 0x895cd7be);
    Step<F>(a, b, c, d, x[12], 7, 0x6b901122);
    Step<F>(d, a, b, c, x[13], 12, 0xfd987193);
    Step<F>(c, d, a, b, x[14], 17, 0xa679438e);
    Step<F>(b, c, d, a, x[15], 22, 0x49b40821);

    // Round 2
    Step<G>(a, b, c, d, x[1], 5, 0xf61e2562);
    // Round 2 moves through the message words by 5 modulo 16, starting at 1: 1, 6, 11, 0.
    Step<G>(d, a, b, c, x[6], 9, 0xc040b340);
    Step<G>(c, d, a, b, x[11], 14, 0x265e5a51);
    Step<G>(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    Step<G>(a, b, c, d, x[5], 5, 0xd62f105d);
    Step<G>(d, a, b, c, x[10], 9, 0x02441453);
    Step<G>(c, d, a, b, x[15], 14, 0xd8a1e681);
    Step<G>(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    Step<G>(a, b, c, d, x[9], 5, 0x21e1cde6);
    Step<G>(d, a, b, c, x[14], 9, 0xc33707d6);
    Step<G>(c, d, a, b, x[3], 14, 0xf4d50d87);
    Step<G>(b, c, d, a, x[8], 20, 0x455a14ed);
    Step<G>(a, b, c, d, x[13], 5, 0xa9e3e905);
    Step<G>(d, a, b, c, x[2], 9, 0xfcefa3f8);
    Step<G>(c, d, a, b, x[7], 14, 0x676f02d9);
    Step<G>(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    // Round 3
    Step<H>(a, b, c, d, x[5], 4, 0xfffa3942);
    // Round 3 moves by 3 modulo 16, starting at 5: 5, 8, 11, 14, 1.
    Step<H>(d, a, b, c, x[8], 11, 0x8771f681);
    Step<H>(c, d, a, b, x[11], 16, 0x6d9d6122);
    Step<H>(b, c, d, a, x[14], 23, 0xfde5380c);
    Step<H>(a, b, c, d, x[1], 4, 0xa4beea44);
    Step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9);
    Step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60);
    Step<H>(b, c, d, a, x[10], 23, 0xbebfbc70);
    Step<H>(a, b, c, d, x[13], 4, 0x289b7ec6);
    Step<H>(d, a, b, c, x[0], 11, 0xeaa127fa);
    Step<H>(c, d, a, b, x[3], 16, 0xd4ef3085);
    Step<H>(b, c, d, a, x[6], 23, 0x04881d05);
    Step<H>(a, b, c, d, x[9], 4, 0xd9d4d039);
    Step<H>(d, a, b, c, x[12], 11, 0xe6db99e5);
    Step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8);
    Step<H>(b, c, d, a, x[2], 23, 0xc4ac5665);

    // Round 4
    Step<I>(a, b, c, d, x[0], 6, 0xf4292244);
    // Round 4 moves by 7 modulo 16, starting at 0: 0, 7, 14, 5.
    Step<I>(d, a, b, c, x[7], 10, 0x432aff97);
    Step<I>(c, d, a, b, x[14], 15, 0xab9423a7);
    Step<I>(b, c, d, a, x[5], 21, 0xfc93a039);
    Step<I>(a, b, c, d, x[12], 6, 0x655b59c3);
    Step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92);
    Step<I>(c, d, a, b, x[10], 15, 0xffeff47d);
    Step<I>(b, c, d, a, x[1], 21, 0x85845dd1);
    Step<I>(a, b, c, d, x[8], 6, 0x6fa87e4f);
    Step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    Step<I>(c, d, a, b, x[6], 15, 0xa3014314);
    Step<I>(b, c, d, a, x[13], 21, 0x4e0811a1);
    Step<I>(a, b, c, d, x[4], 6, 0xf7537e82);
    Step<I>(d, a, b, c, x[11], 10, 0xbd3af235);
    Step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bb);
    Step<I>(b, c, d, a, x[9], 21, 0xeb86d391);

    // Adding to the old state chains the blocks, so they must be transformed in input order.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    std::memset(x, 0, sizeof(x));
}

std::vector<unsigned char> MD5Digest(const void* bytes, size_t length)
{
    MD5Context context;
    MD5Init(&context);
    if (bytes)
        MD5Update(&context, static_cast<const unsigned char*>(bytes), length);
    std::vector<unsigned char> digest(kMD5DigestSize);
    MD5Final(digest.data(), &context);
    return digest;
}

DigestBlock::DigestBlock() : m_Data(nullptr), m_Size(0)
{
}

DigestBlock::DigestBlock(const unsigned char digest[kMD5DigestSize]) :
    m_Data(static_cast<unsigned char*>(std::malloc(kMD5DigestSize))),
    m_Size(kMD5DigestSize)
{
    if (!m_Data)
        throw std::bad_alloc();
    std::memcpy(m_Data, digest, kMD5DigestSize);
}

DigestBlock::DigestBlock(DigestBlock&& other) noexcept : m_Data(other.m_Data), m_Size(other.m_Size)
{
    // Leaves the source empty, so that only one of the two objects frees the block.
    other.m_Data = nullptr;
    other.m_Size = 0;
}

DigestBlock& DigestBlock::operator=(DigestBlock&& other) noexcept
{
    // The old block passes to other, whose destructor frees it; moving a block onto itself changes
    // nothing.
    std::swap(m_Data, other.m_Data);
    std::swap(m_Size, other.m_Size);
    return *this;
}

DigestBlock::~DigestBlock()
{
    std::free(m_Data);
}

namespace {

const size_t kHexTextLength = 2 * kMD5DigestSize;
const int64_t kStreamReadBlock = 1024;

void DigestOfStream(InStream& stream, unsigned char digest[kMD5DigestSize])
{
    MD5Context context;
    MD5Init(&context);
    unsigned char block[kStreamReadBlock];
    while (!stream.IsEof())
    {
        stream.Read(block, kStreamReadBlock);
        // Only the bytes delivered are hashed, so a short last read adds nothing left in the block
        // from the read before.
        const int64_t delivered = stream.GetLastReadCount();
        if (delivered <= 0)
            break; // at the end, or the stream failed
        MD5Update(&context, block, static_cast<size_t>(delivered));
    }
    MD5Final(digest, &context);
}

void DigestOfText(const AnsiString& text, unsigned char digest[kMD5DigestSize])
{
    MD5Context context;
    MD5Init(&context);
    // The length is passed on, so hashing does not stop at a zero byte.
    MD5Update(&context, reinterpret_cast<const unsigned char*>(text.c_str()), text.GetLength());
    MD5Final(digest, &context);
}

} // namespace

DigestBlock MD5DigestOfText(const AnsiString& text)
{
    unsigned char digest[kMD5DigestSize];
    DigestOfText(text, digest);
    return DigestBlock(digest);
}

AnsiString MD5HexOfText(const AnsiString& text)
{
    unsigned char digest[kMD5DigestSize];
    DigestOfText(text, digest);
    return DigestToHex(digest);
}

AnsiString DigestToHex(const unsigned char digest[kMD5DigestSize])
{
    char hex[kHexTextLength + 1];
    // Each half byte prints as one digit, so 0x0A gives "0a" and not "a". The limit of 3 allows
    // for a terminator, which the next pair overwrites.
    for (size_t i = 0; i < kMD5DigestSize; ++i)
        std::snprintf(hex + 2 * i, 3, "%x%x", digest[i] >> 4, digest[i] & 0x0F);
    return AnsiString(hex);
}

AnsiString MD5Hex(const AnsiString& text)
{
    return MD5HexOfText(text);
}

DigestBlock MD5DigestOfStream(InStream& stream)
{
    unsigned char digest[kMD5DigestSize];
    DigestOfStream(stream, digest);
    return DigestBlock(digest);
}

AnsiString MD5HexOfStream(InStream& stream)
{
    unsigned char digest[kMD5DigestSize];
    DigestOfStream(stream, digest);
    return DigestToHex(digest);
}
