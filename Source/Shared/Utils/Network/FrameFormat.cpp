/*
 * Builds and reads the fixed parts around a frame's payload, and turns a frame's length into the
 * milliseconds it may take. Nothing is validated here: the marker and the length limit are left to
 * the caller.
 */
#include "Utils/Network/FrameFormat.h"

#include "Utils/MD5.h"

#include <cstring>

namespace {
const uint64_t kMillisecondsPerSecond = 1000;
} // namespace

namespace FrameFormat {

void WriteHeader(unsigned char header[kHeaderSize], uint32_t length)
{
    std::memcpy(header, kMagic, kMagicSize);
    // Most significant byte first, whatever the host's byte order: a length of 4096 is written as
    // 0, 0, 16, 0.
    header[4] = static_cast<unsigned char>(length >> 24);
    header[5] = static_cast<unsigned char>(length >> 16);
    header[6] = static_cast<unsigned char>(length >> 8);
    header[7] = static_cast<unsigned char>(length);
}

uint32_t ReadLength(const unsigned char header[kHeaderSize])
{
    return (uint32_t(header[4]) << 24) | (uint32_t(header[5]) << 16) | (uint32_t(header[6]) << 8) | uint32_t(header[7]);
}

void WriteTrailer(unsigned char trailer[kTrailerSize], const unsigned char* digest)
{
    std::memcpy(trailer, kEnd, kEndSize);
    std::memcpy(trailer + kEndSize, digest, kMD5DigestSize);
}

static_assert(kTrailerSize == kEndSize + kMD5DigestSize, "the trailer is the end marker and the digest");

} // namespace FrameFormat

uint64_t FrameTimeLimit::FixedMs() const
{
    return static_cast<uint64_t>(seconds > 0 ? seconds : 0) * kMillisecondsPerSecond;
}

uint64_t FrameTimeLimit::AllowanceMs(uint32_t length) const
{
    // Multiplied before dividing to keep fractions of a second: 1500 bytes at 1000 per second give
    // 1500 ms.
    return bytesPerSecond == 0 ? 0 : static_cast<uint64_t>(length) * kMillisecondsPerSecond / bytesPerSecond;
}
